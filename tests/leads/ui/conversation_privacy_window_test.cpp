// The window that confirms hiding a conversation from the team and the
// assistant, or bringing it back: what it says, how each way of answering
// ends it, and where it sits.
#include "ui/leads/conversation_privacy_window.h"
#include "core/util/main_thread.h"
#include "support/qt/shots.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/qt_main_thread.h"
#include "ui/leads/focused_window_header.h"
#include "ui/leads/symbol_tile.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace tavik::test {
namespace {

// Each explanation row as {symbol, title, body}, top to bottom.
std::vector<QStringList> privacyRowsOf(ConversationPrivacyWindow& view) {
    std::vector<QStringList> rows;
    for (SymbolTile* tile : view.findChildren<SymbolTile*>()) {
        if (tile == view.header()->tile()) continue;
        QStringList row{tile->symbol()};
        for (QLabel* label : tile->parentWidget()->findChildren<QLabel*>()) row << label->text();
        rows.push_back(row);
    }
    return rows;
}

void settlePrivacyWindows() {
    QCoreApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ConversationPrivacyWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QtMainThread::install(); }
    void TearDown() override {
        settlePrivacyWindows();
        MainThread::install(nullptr);
    }

    // Presents over `host` and records how the request ended.
    QPointer<QDialog> presentCounting(bool unhiding, QWidget* host) {
        QPointer<QDialog> dialog = ConversationPrivacyWindow::present(
            "Maya Lopez", unhiding, [this] { ++accepts; }, host);
        QObject::connect(dialog, &QDialog::finished, [this](int code) { codes.push_back(code); });
        return dialog;
    }
    static ConversationPrivacyWindow* viewOf(QDialog* dialog) {
        return dialog->findChild<ConversationPrivacyWindow*>();
    }

    int accepts = 0;
    std::vector<int> codes;
};

struct PrivacyVariant {
    bool unhiding;
    int height;
    const char* glyph;
    const char* title;
    std::vector<QStringList> rows;
    const char* footnote;  // null: none
    const char* confirm;
};

TEST_F(ConversationPrivacyWindowTest, EachVariantSaysWhatItDoes) {
    const std::vector<PrivacyVariant> variants = {
        {false,
         570,
         "eye.slash",
         "Keep this conversation private?",
         {{"lock", "Only you can see it", "The conversation stays in your inbox. Your team loses access."},
          {"sparkle", "Tavik stops reading it",
           "It will not be used for summaries, reply drafts, tags, insights, notices or daily briefs."},
          {"trash", "Existing intelligence is deleted",
           "Tavik removes its brain copy, search entries, facts, notices and summaries about this conversation."}},
         "Your past chats with Tavik are unchanged. If you unhide this conversation later, Tavik can read its full "
         "history again.",
         "Hide conversation"},
        {true,
         400,
         "eye",
         "Bring this conversation back?",
         {{"person.2", "Visible to your team again",
           "Your team can see this conversation, and Tavik can read its full history again."},
          {"text.magnifyingglass", "A fresh read",
           "Deleted insights are not restored. Tavik builds new context from the conversation."}},
         nullptr,
         "Unhide conversation"},
    };
    for (const PrivacyVariant& v : variants) {
        SCOPED_TRACE(v.confirm);
        ConversationPrivacyWindow view("Maya Lopez", v.unhiding, {});
        EXPECT_EQ(view.header()->fields().glyph, v.glyph);
        EXPECT_EQ(view.header()->fields().title, v.title);
        EXPECT_EQ(view.header()->fields().subtitle, "Maya Lopez");
        EXPECT_EQ(privacyRowsOf(view), v.rows);
        for (SymbolTile* tile : view.findChildren<SymbolTile*>()) {
            if (tile == view.header()->tile()) continue;
            EXPECT_EQ(tile->size(), QSize(36, 36));
            EXPECT_EQ(tile->radius(), 12);
            EXPECT_EQ(tile->symbolPoints(), 17);
        }
        if (v.footnote) {
            ASSERT_TRUE(view.footnote());
            EXPECT_EQ(view.footnote()->text(), v.footnote);
        } else {
            EXPECT_FALSE(view.footnote());
        }

        const OSPillButton::Fields& cancel = view.cancelButton()->fields();
        EXPECT_EQ(cancel.label, "Cancel");
        EXPECT_EQ(cancel.glyph, "xmark");
        EXPECT_FALSE(cancel.filled);
        const OSPillButton::Fields& confirm = view.confirmButton()->fields();
        EXPECT_EQ(confirm.label, v.confirm);
        EXPECT_EQ(confirm.glyph, v.glyph);
        EXPECT_TRUE(confirm.filled);
        for (const auto* pill : {&cancel, &confirm}) {
            EXPECT_EQ(pill->height, 38);
            EXPECT_EQ(pill->fontSize, 12.5);
        }
        // Cancel leads, the confirm button sits at the trailing edge.
        view.resize(580, v.height);
        view.layout()->activate();
        EXPECT_LT(view.cancelButton()->x(), view.confirmButton()->x());
        EXPECT_EQ(view.confirmButton()->geometry().right(), 580 - 28 - 1);
        // Everything fits the window without clipping.
        EXPECT_LE(view.layout()->totalHeightForWidth(580), v.height);
    }
}

TEST_F(ConversationPrivacyWindowTest, TheSubtitleIsTheNameOrAGeneralLine) {
    const QString longName = QString("Maximiliana ").repeated(30).trimmed();
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "You control who can see this conversation."},
        {"Maya Lopez", "Maya Lopez"},
        {"maya.coaching", "maya.coaching"},
        {"<b>Maya</b>", "<b>Maya</b>"},
        {longName, longName},
    };
    for (const auto& [name, subtitle] : cases) {
        SCOPED_TRACE(name.toStdString());
        ConversationPrivacyWindow view(name, false, {});
        EXPECT_EQ(view.name(), name);
        EXPECT_EQ(view.header()->fields().subtitle, subtitle);
        // However long the name, it never widens the window.
        EXPECT_LE(view.minimumSizeHint().width(), 580);
    }
}

TEST_F(ConversationPrivacyWindowTest, OnlyTheConfirmButtonAcceptsAndOnlyOnce) {
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> declines = {
        {"Cancel", [](QDialog* d) { QTest::mouseClick(viewOf(d)->cancelButton(), Qt::LeftButton); }},
        {"header close", [](QDialog* d) { QTest::mouseClick(viewOf(d)->header()->closeButton(), Qt::LeftButton); }},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"window close", [](QDialog* d) { d->close(); }},
        {"finish(false)", [](QDialog* d) { viewOf(d)->finish(false); }},
    };
    for (const auto& [how, decline] : declines) {
        SCOPED_TRACE(how);
        codes.clear();
        QPointer<QDialog> dialog = presentCounting(false, &window);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(ConversationPrivacyWindow::current(), dialog.data());
        decline(dialog);
        settlePrivacyWindows();
        EXPECT_EQ(accepts, 0);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_FALSE(dialog) << "nothing of the window outlives the request";
        EXPECT_FALSE(ConversationPrivacyWindow::current());
    }

    codes.clear();
    QPointer<QDialog> dialog = presentCounting(true, &window);
    ConversationPrivacyWindow* view = viewOf(dialog);
    QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(accepts, 1);
    // A late second answer (a click racing the close) changes nothing.
    view->finish(true);
    view->finish(false);
    settlePrivacyWindows();
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_FALSE(dialog);
}

TEST_F(ConversationPrivacyWindowTest, ItSitsOverTheProgramsWindowElseOverTheWholeProgram) {
    auto presenter = ConversationPrivacyWindow::presenter();
    int accepted = 0;

    // No window at all: application-modal and on its own.
    ASSERT_EQ(ConversationPrivacyWindow::hostWindow(), nullptr);
    presenter("", true, [&] { ++accepted; });
    QPointer<QDialog> alone = ConversationPrivacyWindow::current();
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->isVisible());
    EXPECT_EQ(alone->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(alone->parentWidget(), nullptr);
    EXPECT_EQ(alone->size(), QSize(580, 400));
    EXPECT_EQ(alone->windowTitle(), "Unhide conversation");
    viewOf(alone)->finish(true);
    settlePrivacyWindows();
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(alone);

    // The program's main window: a window-modal sheet over it, with no
    // window-manager buttons of its own.
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    EXPECT_EQ(ConversationPrivacyWindow::hostWindow(), &window);
    presenter("Maya Lopez", false, [&] { ++accepted; });
    QPointer<QDialog> sheet = ConversationPrivacyWindow::current();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->size(), QSize(580, 570));
    EXPECT_EQ(sheet->windowTitle(), "Hide conversation");
    EXPECT_FALSE(sheet->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    viewOf(sheet)->finish(false);
    settlePrivacyWindows();
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(sheet);

    // A request from another thread is shown on the main thread.
    std::thread([&] { presenter("Maya Lopez", true, [&] { ++accepted; }); }).join();
    EXPECT_FALSE(ConversationPrivacyWindow::current());
    QCoreApplication::processEvents();
    QPointer<QDialog> queued = ConversationPrivacyWindow::current();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->parentWidget(), &window);
    QTest::mouseClick(viewOf(queued)->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(accepted, 2);
}

TEST_F(ConversationPrivacyWindowTest, Pictures) {
    for (const bool unhiding : {false, true}) {
        ConversationPrivacyWindow view("Maya Lopez", unhiding, {});
        view.resize(580, unhiding ? 400 : 570);
        const QString name = unhiding ? "conversation_privacy_unhide" : "conversation_privacy_hide";
        for (const double scale : {1.0, 2.0}) {
            const QImage shot = saveShot(&view, name, scale);
            EXPECT_EQ(shot.size(), QSize(int(580 * scale), int((unhiding ? 400 : 570) * scale)));
        }
    }
    ConversationPrivacyWindow nameless("", false, {});
    nameless.resize(580, 570);
    saveShot(&nameless, "conversation_privacy_hide_nameless");
}

}  // namespace
}  // namespace tavik::test
