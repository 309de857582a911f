#include "ui/leads/conversation_privacy_window.h"

#include "ui/design/os.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/sheet_surface.h"
#include "ui/leads/focused_window_header.h"
#include "ui/leads/symbol_tile.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace tavik {
namespace {

// What the window says, hiding and unhiding.
struct PrivacyRowText {
    const char* symbol;
    const char* title;
    const char* body;
};

struct PrivacyWindowText {
    const char* windowTitle;
    const char* glyph;
    const char* title;
    std::vector<PrivacyRowText> rows;
    const char* footnote;  // null: none
    const char* confirm;
};

const PrivacyWindowText& privacyWindowText(bool unhiding) {
    static const PrivacyWindowText hiding{
        "Hide conversation",
        "eye.slash",
        "Keep this conversation private?",
        {{"lock", "Only you can see it", "The conversation stays in your inbox. Your team loses access."},
         // The star burst the program marks the assistant's work with.
         {"sparkle", "Tavik stops reading it",
          "It will not be used for summaries, reply drafts, tags, insights, notices or daily briefs."},
         {"trash", "Existing intelligence is deleted",
          "Tavik removes its brain copy, search entries, facts, notices and summaries about this conversation."}},
        "Your past chats with Tavik are unchanged. If you unhide this conversation later, Tavik can read its full "
        "history again.",
        "Hide conversation"};
    static const PrivacyWindowText bringingBack{
        "Unhide conversation",
        "eye",
        "Bring this conversation back?",
        {{"person.2", "Visible to your team again",
          "Your team can see this conversation, and Tavik can read its full history again."},
         {"text.magnifyingglass", "A fresh read",
          "Deleted insights are not restored. Tavik builds new context from the conversation."}},
        nullptr,
        "Unhide conversation"};
    return unhiding ? bringingBack : hiding;
}

constexpr const char* kPrivacyAnyoneSubtitle = "You control who can see this conversation.";

QLabel* privacyTextLabel(const QString& text, const QFont& font, const QColor& color, bool wraps) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);  // a lead's name is never markup
    label->setFont(font);
    label->setWordWrap(wraps);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QPointer<QDialog>& currentPrivacyDialog() {
    static QPointer<QDialog> dialog;
    return dialog;
}

}  // namespace

ConversationPrivacyWindow::ConversationPrivacyWindow(QString name, bool unhiding,
                                                     std::function<void(bool accepted)> finishAction, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), unhiding_(unhiding), finish_(std::move(finishAction)) {
    const PrivacyWindowText& text = privacyWindowText(unhiding_);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, OS::paper().light);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new FocusedWindowHeader({QString::fromUtf8(text.glyph), QString::fromUtf8(text.title),
                                       name_.isEmpty() ? QString::fromUtf8(kPrivacyAnyoneSubtitle) : name_},
                                      [this] { this->finish(false); });
    column->addWidget(header_);

    auto* rows = new QVBoxLayout;
    const int pad = int(kPadding);
    rows->setContentsMargins(pad, pad, pad, pad);
    rows->setSpacing(int(kRowSpacing));
    for (const PrivacyRowText& row : text.rows)
        rows->addWidget(
            explanation(QString::fromUtf8(row.symbol), QString::fromUtf8(row.title), QString::fromUtf8(row.body)));
    if (text.footnote) {
        footnote_ = privacyTextLabel(QString::fromUtf8(text.footnote), OS::tavikText(12), OS::dim().light, true);
        rows->addWidget(footnote_);
    }
    column->addLayout(rows);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(pad, 0, pad, 24);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    const auto answer = [this](bool accepted) {
        return [this, accepted](OSPillButton::Done done) {
            done();
            this->finish(accepted);
        };
    };
    cancel_ = new OSPillButton({.glyph = QStringLiteral("xmark"),
                                .label = QStringLiteral("Cancel"),
                                .filled = false,
                                .height = kButtonHeight,
                                .fontSize = kButtonFontSize},
                               answer(false));
    confirm_ = new OSPillButton({.glyph = QString::fromUtf8(text.glyph),
                                 .label = QString::fromUtf8(text.confirm),
                                 .filled = true,
                                 .height = kButtonHeight,
                                 .fontSize = kButtonFontSize},
                                answer(true));
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
}

void ConversationPrivacyWindow::finish(bool accepted) const {
    if (finish_) finish_(accepted);
}

QWidget* ConversationPrivacyWindow::explanation(const QString& symbol, const QString& title, const QString& body) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    line->addWidget(new SymbolTile(symbol, kTileSide, kTileRadius, kTileSymbolPoints), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(5);
    words->addWidget(privacyTextLabel(title, OS::tavikText(15, QFont::DemiBold), OS::text().light, true));
    words->addWidget(privacyTextLabel(body, OS::tavikText(13), OS::dim().light, true));
    line->addLayout(words, 1);
    return row;
}

QDialog* ConversationPrivacyWindow::present(const QString& name, bool unhiding, std::function<void()> accepted,
                                            QWidget* host) {
    QWidget* parent = host ? host->window() : nullptr;
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);  // gone once answered
    dialog->setWindowTitle(QString::fromUtf8(privacyWindowText(unhiding).windowTitle));
    // A title bar with no buttons of its own: the window answers through its
    // header's close button, Cancel, Escape or the confirm button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setFixedSize(kWidth, unhiding ? kUnhideHeight : kHideHeight);

    QPointer<QDialog> weakDialog(dialog);
    auto* view = new ConversationPrivacyWindow(name, unhiding, [weakDialog](bool yes) {
        // A second answer (a click racing the close) changes nothing.
        if (!weakDialog || !weakDialog->isVisible()) return;
        weakDialog->done(yes ? QDialog::Accepted : QDialog::Rejected);
    });
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    auto pending = std::make_shared<std::function<void()>>(std::move(accepted));
    QObject::connect(dialog, &QDialog::finished, dialog, [pending](int code) {
        auto run = std::exchange(*pending, nullptr);
        if (code == QDialog::Accepted && run) run();
    });

    currentPrivacyDialog() = dialog;
    SheetSurface::present(dialog);
    return dialog;
}

QWidget* ConversationPrivacyWindow::hostWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

PrivateLeads::Presenter ConversationPrivacyWindow::presenter() {
    return [](const std::string& shownName, bool unhiding, std::function<void()> accepted) {
        auto show = [name = QString::fromStdString(shownName), unhiding, accepted = std::move(accepted)] {
            present(name, unhiding, accepted, hostWindow());
        };
        if (!qApp) return;  // a process without windows has nobody to ask
        if (QThread::currentThread() == qApp->thread()) {
            show();
        } else {
            QMetaObject::invokeMethod(qApp, std::move(show), Qt::QueuedConnection);
        }
    };
}

void ConversationPrivacyWindow::install() { PrivateLeads::installPresenter(presenter()); }

QDialog* ConversationPrivacyWindow::current() { return currentPrivacyDialog(); }

}  // namespace tavik
