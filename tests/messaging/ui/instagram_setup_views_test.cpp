// The Instagram step's setup card, the reconnect notice and the history
// import's full screen and bar: what each shows for its inputs, which actions
// run, and pictures of each state.
#include "core/messaging/history_import.h"
#include "core/util/clock.h"
#include "support/qt/shots.h"
#include "ui/design/os_button.h"
#include "ui/design/setup_palette.h"
#include "ui/messaging/history_import_screen.h"
#include "ui/messaging/instagram_reconnect_notice.h"
#include "ui/messaging/instagram_setup_card.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tavik {
namespace {

struct Taps {
    int connect = 0;
    int dismiss = 0;
};

InstagramSetupCard::Fields fields(ConnectState state, Taps& taps, std::optional<QString> error = std::nullopt,
                                  QString username = QStringLiteral("coach.lena")) {
    InstagramSetupCard::Fields f;
    f.state = state;
    f.username = username;
    f.error = std::move(error);
    f.connect = [&taps] { ++taps.connect; };
    f.dismiss = [&taps] { ++taps.dismiss; };
    f.connectedActionTitle = QStringLiteral("Open my workspace");
    return f;
}

void click(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

TEST(InstagramSetupCardTest, EachStateShowsItsTextsAndRunsItsActions) {
    struct Case {
        ConnectState state;
        std::optional<QString> error;
        QString heading, mainTitle, mainGlyph;
        bool mainEnabled;
        std::optional<QString> secondary;
        QString footer;
        bool identity;
        int connectRuns, dismissRuns;  // after a click on each action
        const char* shot;
    };
    const QString join = QStringLiteral("Your conversations.\nNow with Tavik.");
    const QString later = QStringLiteral("You'll securely connect through Instagram.");
    const std::vector<Case> cases = {
        {ConnectState::ready,
         {},
         join,
         "Connect Instagram",
         "link",
         true,
         "Set up later",
         later,
         false,
         1,
         1,
         "instagram-setup-ready"},
        {ConnectState::ready, "Timed out waiting for Instagram.", join, "Try again", "link", true, "Set up later",
         later, false, 1, 1, "instagram-setup-ready-error"},
        // Connecting: the main action is disabled, "Finish later" still leaves.
        {ConnectState::connecting,
         {},
         join,
         "Connecting Instagram…",
         "",
         false,
         "Finish later",
         later,
         false,
         0,
         1,
         "instagram-setup-connecting"},
        // Connected: the main action leaves; an error does not turn it into "Try again".
        {ConnectState::connected,
         {},
         "You're connected.",
         "Open my workspace",
         "arrow.right",
         true,
         std::nullopt,
         "Connected securely through Instagram",
         true,
         0,
         1,
         "instagram-setup-connected"},
        {ConnectState::connected, "Something odd", "You're connected.", "Open my workspace", "arrow.right", true,
         std::nullopt, "Connected securely through Instagram", true, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainTitle.toStdString());
        Taps taps;
        InstagramSetupCard card(fields(c.state, taps, c.error));
        card.resize(560, 640);
        card.show();
        QApplication::processEvents();
        EXPECT_EQ(card.heading(), c.heading);
        EXPECT_EQ(card.mainActionTitle(), c.mainTitle);
        EXPECT_EQ(card.mainActionGlyph(), c.mainGlyph);
        EXPECT_EQ(card.mainActionEnabled(), c.mainEnabled);
        EXPECT_EQ(card.secondaryActionTitle(), c.secondary);
        EXPECT_EQ(card.secondaryAction() != nullptr, c.secondary.has_value());
        EXPECT_EQ(card.footer(), c.footer);
        EXPECT_EQ(card.shownHandle().has_value(), c.identity);
        EXPECT_EQ(card.shownError(), c.error);
        if (c.error) {
            EXPECT_NE(card.findChild<QWidget*>(QString::fromLatin1(InstagramSetupCard::kErrorId)), nullptr);
        }
        // No illustration resource ships: the card does without it.
        EXPECT_FALSE(card.showsIllustration());
        if (c.shot) test::saveShot(&card, c.shot);
        click(card.mainAction());
        if (card.secondaryAction()) click(card.secondaryAction());
        EXPECT_EQ(taps.connect, c.connectRuns);
        EXPECT_EQ(taps.dismiss, c.dismissRuns);
    }
}

TEST(InstagramSetupCardTest, HandlesAndAvatarAddresses) {
    EXPECT_EQ(InstagramSetupCard::handle("@@coach@"), "@coach");
    EXPECT_EQ(InstagramSetupCard::handle("coach"), "@coach");
    EXPECT_EQ(InstagramSetupCard::handle("@"), "@");
    for (const char* bad : {"", "   ", "not a url", "https://"}) EXPECT_FALSE(InstagramSetupCard::usableAvatarURL(bad));
    EXPECT_TRUE(InstagramSetupCard::usableAvatarURL("https://cdn.example.com/a.jpg"));

    // Connected without a user name: no identity row, the rest unchanged.
    Taps taps;
    InstagramSetupCard card(fields(ConnectState::connected, taps, std::nullopt, QString()));
    EXPECT_FALSE(card.shownHandle());
    EXPECT_EQ(card.heading(), "You're connected.");
    card.setFields(fields(ConnectState::connected, taps, std::nullopt, QStringLiteral("@@lena@")));
    EXPECT_EQ(card.shownHandle(), QStringLiteral("@lena"));
}

TEST(InstagramReconnectNoticeTest, OwnerGetsTheButtonOthersAreToldToAskAndNarrowStacks) {
    int runs = 0;
    InstagramReconnectNotice owner(true, false, [&runs] { ++runs; });
    InstagramReconnectNotice member(false, false, [&runs] { ++runs; });
    EXPECT_EQ(member.button(), nullptr);
    EXPECT_EQ(member.body(), "Ask your workspace owner to reconnect. New DMs and replies may not sync until then.");
    EXPECT_EQ(owner.body(),
              "New DMs and replies may not sync until you reconnect. Your saved conversations are still here.");

    for (auto* notice : {&owner, &member}) {
        notice->resize(1000, notice->heightForWidth(1000));
        EXPECT_TRUE(notice->usesRow());
        const int wideHeight = notice->height();
        notice->resize(360, notice->heightForWidth(360));
        EXPECT_FALSE(notice->usesRow());
        EXPECT_GT(notice->height(), wideHeight);
    }
    // Narrow: the button sits below the copy, not beside it.
    owner.show();
    QApplication::processEvents();
    EXPECT_GT(owner.button()->geometry().top(), owner.height() / 2);
    test::saveShot(&owner, "instagram-reconnect-narrow");
    owner.resize(1000, owner.heightForWidth(1000));
    QApplication::processEvents();
    EXPECT_LT(owner.button()->geometry().top(), owner.height() / 2);
    test::saveShot(&owner, "instagram-reconnect-wide");
    member.resize(1000, member.heightForWidth(1000));
    test::saveShot(&member, "instagram-reconnect-member");

    click(owner.button());
    EXPECT_EQ(runs, 1);
    // Busy: "Connecting…", dimmed, and a press runs nothing.
    owner.setBusy(true);
    EXPECT_EQ(owner.buttonTitle(), "Connecting…");
    EXPECT_FALSE(owner.button()->isEnabled());
    click(owner.button());
    EXPECT_EQ(runs, 1);
}

HistoryImportProgress record(const char* status, std::int64_t messages, std::int64_t limited = 0) {
    return HistoryImportProgress(nlohmann::json{{"status", status},
                                                {"messages", messages},
                                                {"conversations", 48},
                                                {"limitedConversations", limited},
                                                {"startedAt", 7}});
}

TEST(HistoryImportScreenTest, RunningPausedAndCompletedScreens) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ManualClock clock(1'800'000'000);
    struct Case {
        HistoryImportProgress progress;
        bool resuming;
        QString symbol, inbox, note;
        bool resume, inboxFilled, bar;
        std::optional<QString> limited;
        const char* shot;
    };
    const std::vector<Case> cases = {
        {record("running", 12345),
         false,
         "arrow.down.message",
         "Continue to inbox",
         "You can keep working. Importing continues on Tavik’s server.",
         false,
         true,
         true,
         {},
         "history-running"},
        {record("paused", 900),
         false,
         "arrow.down.message",
         "Continue to inbox",
         "You can keep working while your import is paused.",
         true,
         false,
         false,
         {},
         "history-paused"},
        {record("failed", 900),
         true,
         "arrow.down.message",
         "Continue to inbox",
         "You can keep working while your import is paused.",
         true,
         false,
         false,
         {},
         nullptr},
        {record("completed", 20000, 3), false, "checkmark.bubble", "Open my inbox",
         "History alone won’t trigger AI analysis.", false, true, false,
         "Some conversations have limited history available from Instagram.", "history-completed"},
        {record("completed", 20000, 0),
         false,
         "checkmark.bubble",
         "Open my inbox",
         "History alone won’t trigger AI analysis.",
         false,
         true,
         false,
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress.status);
        int dismissed = 0, resumed = 0;
        HistoryImportScreen screen(
            c.progress, std::nullopt, c.resuming, [&] { ++dismissed; }, [&] { ++resumed; }, clock);
        screen.resize(900, 760);
        screen.show();
        QApplication::processEvents();
        EXPECT_EQ(screen.symbolName(), c.symbol);
        EXPECT_EQ(screen.note(), c.note);
        EXPECT_EQ(screen.limitedNote(), c.limited);
        EXPECT_EQ(screen.inboxButton()->label(), c.inbox);
        EXPECT_EQ(screen.inboxButton()->style().filled, c.inboxFilled);
        EXPECT_EQ(screen.findChild<QProgressBar*>() != nullptr, c.bar);
        ASSERT_EQ(screen.resumeButton() != nullptr, c.resume);
        if (c.resume) {
            EXPECT_TRUE(screen.resumeButton()->style().filled);
            EXPECT_EQ(screen.resumeButton()->label(), c.resuming ? "Resuming…" : "Resume import");
            EXPECT_EQ(screen.resumeButton()->isEnabled(), !c.resuming);
            click(screen.resumeButton());
            EXPECT_EQ(resumed, c.resuming ? 0 : 1);
        }
        if (c.shot) test::saveShot(&screen, c.shot);
        click(screen.inboxButton());
        EXPECT_EQ(dismissed, 1);
    }
    EXPECT_EQ(HistoryImportScreen::count(12345), "12,345");

    // The bar: label by state and the same grouped count.
    int opened = 0;
    HistoryImportBar bar([&opened] { ++opened; });
    bar.resize(520, int(HistoryImportBar::kHeight));
    for (const auto& [status, label] : std::vector<std::pair<const char*, const char*>>{
             {"running", "Importing message history"}, {"paused", "Import paused"}, {"completed", "Import complete"}}) {
        bar.setProgress(record(status, 12345));
        EXPECT_EQ(bar.label(), label);
    }
    EXPECT_EQ(bar.countText(), "12,345");
    bar.setProgress(record("running", 12345));
    bar.show();
    test::saveShot(&bar, "history-bar");
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(opened, 1);
    QLocale::setDefault(QLocale::system());
}

}  // namespace
}  // namespace tavik
