#include "ui/messaging/inbox_triage_sheet.h"

#include "core/messaging/inbox_triage_decision.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "ui/design/charcoal_palette.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/sheet_surface.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/avatar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

namespace tavik {
namespace {

constexpr const char* kTriageTitle = "Conversation assessment";
constexpr const char* kTriageClose = "Close assessment";
constexpr const char* kTriageNextAction = "Next action";
constexpr const char* kTriagePending = "Reviewing the latest activity. This conversation stays visible.";
constexpr const char* kTriageEvidence = "Conversation evidence";
constexpr const char* kTriageNoEvidence = "No clear conversation evidence yet.";
constexpr const char* kTriageFit = "Business fit";
constexpr const char* kTriageProfileContext = "Profile context";
constexpr const char* kTriageFitNote =
    "The conversation determines buying intent. Profile details add context; missing details don’t count against "
    "someone.";
constexpr const char* kTriageDecision = "Your team’s decision";
constexpr const char* kTriageDecisionNote = "For this activity only. New messages are reviewed again.";
constexpr const char* kTriageKeep = "Keep in Needs attention";
constexpr const char* kTriageHandled = "Mark activity handled";
constexpr const char* kTriageDone = "Done";
constexpr const char* kTriageSaved = "Saved. Your inbox will update after workspace sync.";
constexpr const char* kTriageSavedSpoken = "Decision saved. Your inbox will update after workspace sync.";
constexpr const char* kTriageFailed = "Couldn’t save your decision. Please try again.";

// The text styles the sheet uses, at the system's sizes.
QFont triageTitle2() { return OS::tavikText(17, QFont::Bold); }
QFont triageTitle() { return OS::tavikText(22, QFont::Bold); }
QFont triageHeadline() { return OS::tavikText(13, QFont::DemiBold); }
QFont triageBody() { return OS::tavikText(13); }
QFont triageSubheadline() { return OS::tavikText(11); }
QFont triageCaption() { return OS::tavikText(10); }

QString triageQuoted(const std::string& text) {
    return QStringLiteral("\u201C") + QString::fromStdString(text) + QStringLiteral("\u201D");
}

QLabel* triageText(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);  // the assistant's words are never markup
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    return label;
}

// A symbol before a text, as a titled label draws it.
QWidget* triageSymbolLabel(const QString& symbol, const QString& text, const QFont& font, double points,
                           const QColor& color) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* glyph = new SymbolView(symbol, points, color);
    glyph->setFrame(QSizeF(points * 1.25, QFontMetricsF(font).height()));
    line->addWidget(glyph, 0, Qt::AlignTop);
    line->addWidget(triageText(text, font, color), 1);
    row->setAccessibleName(text);
    return row;
}

// A filled rounded rectangle behind its content.
class TriageRoundedBox : public QWidget {
public:
    TriageRoundedBox(QColor fill, double radius) : fill_(std::move(fill)), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor fill_;
    double radius_;
};

// A quotation on the sheet's backdrop colour.
QWidget* triageQuote(const std::string& text) {
    auto* box = new TriageRoundedBox(InboxTriageMacSheet::backdrop(), 16);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 14, 14, 14);
    inner->addWidget(triageText(triageQuoted(text), triageBody(), InboxTriageMacSheet::ink()));
    return box;
}

// The dark card of the next action, on the charcoal gradient.
class TriageCharcoalCard : public QWidget {
public:
    static constexpr double kRadius = 24;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(CharcoalPalette::fillGradient());
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

void triageFill(QWidget* w, const QColor& color) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

}  // namespace

// --- InboxTriageCard ---------------------------------------------------------

InboxTriageCard::InboxTriageCard(QString title, QString symbol, std::vector<QWidget*> items, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), symbol_(std::move(symbol)), items_(std::move(items)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->addWidget(triageSymbolLabel(symbol_, title_, triageHeadline(), 13, InboxTriageMacSheet::ink()));
    column->addSpacing(4);
    for (QWidget* item : items_) column->addWidget(item);
    column->addStretch(1);
}

void InboxTriageCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(InboxTriageMacSheet::cardFill());
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

// --- InboxTriageMacSheet -----------------------------------------------------

QColor InboxTriageMacSheet::secondaryInk() {
    QColor c = ink();
    c.setAlphaF(0.62f);
    return c;
}

InboxTriageMacSheet::InboxTriageMacSheet(Fields fields, Save save, std::function<void()> close, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), save_(std::move(save)), closeAction_(std::move(close)) {
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(kWidth, kHeight);
    triageFill(this, backdrop());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(body(), 1);
    column->addWidget(footer());
    setState(fields_.saved, fields_.failed);
    SheetSurface::apply(this, kCornerRadius);
}

QWidget* InboxTriageMacSheet::header() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(14);

    auto* avatar = new Avatar(fields_.name, std::nullopt, fields_.photoPath, kAvatarSize);
    avatar->setAccessibleName({});  // the name follows as text
    row->addWidget(avatar, 0, Qt::AlignVCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(triageText(QString::fromUtf8(kTriageTitle), triageTitle2(), ink()));
    auto* name = triageText(fields_.name, triageSubheadline(), secondaryInk());
    // At most two lines of a long name.
    name->setMaximumHeight(int(std::ceil(QFontMetricsF(name->font()).lineSpacing() * 2)));
    words->addWidget(name);
    row->addLayout(words, 1);
    row->addSpacerItem(new QSpacerItem(16, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));

    close_ = new OSButton;
    close_->useFeedback(
        {.shape = OSFeedbackShape::capsule(), .hover = true, .tint = std::nullopt, .dimsDisabled = true});
    close_->setHitShape(OSFeedbackShape::capsule());
    close_->setFixedSize(kCloseSide, kCloseSide);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setToolTip(QString::fromUtf8(kTriageClose));
    close_->setAccessibleName(QString::fromUtf8(kTriageClose));
    close_->setLabelPainter([](QPainter& p, const QRectF& rect) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(cardFill());
        p.drawEllipse(rect);
        SymbolView::paint(p, QStringLiteral("xmark"), 13, ink(), rect);
    });
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (closeAction_) closeAction_();
    });
    // Escape closes the sheet whether or not a decision was saved.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, close_, &QAbstractButton::click);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* InboxTriageMacSheet::body() {
    const InboxTriage& t = fields_.triage;

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 0, 24, 24);
    stack->setSpacing(18);

    // The next action.
    nextAction_ = new TriageCharcoalCard;
    auto* action = new QVBoxLayout(nextAction_);
    action->setContentsMargins(22, 22, 22, 22);
    action->setSpacing(12);
    action->addWidget(triageSymbolLabel(QStringLiteral("arrow.turn.down.right"), QString::fromUtf8(kTriageNextAction),
                                        triageSubheadline(), 11, CharcoalPalette::silver()));
    action->addWidget(
        triageText(QString::fromStdString(InboxTriageDecision::label(t)), triageTitle(), CharcoalPalette::ink()));
    action->addWidget(triageText(QString::fromStdString(t.reason), triageBody(), CharcoalPalette::ink()));
    if (t.assessmentPending)
        action->addWidget(triageSymbolLabel(QStringLiteral("clock"), QString::fromUtf8(kTriagePending), triageCaption(),
                                            10, CharcoalPalette::silver()));
    stack->addWidget(nextAction_);

    // The evidence and the fit, side by side and equally tall.
    std::vector<QWidget*> quotes;
    if (t.evidence.empty()) {
        quotes.push_back(triageText(QString::fromUtf8(kTriageNoEvidence), triageBody(), secondaryInk()));
    } else {
        for (const std::string& quote : t.evidence) quotes.push_back(triageQuote(quote));
    }
    evidence_ = new InboxTriageCard(QString::fromUtf8(kTriageEvidence), QStringLiteral("quote.bubble"), quotes);

    std::vector<QWidget*> fit;
    fit.push_back(triageText(QString::fromStdString(InboxTriageDecision::fitHeadline(t.fit)), triageHeadline(), ink()));
    if (!t.fitCriterion.empty())
        fit.push_back(triageText(QString::fromStdString(t.fitCriterion), triageBody(), secondaryInk()));
    for (const std::string& quote : t.fitEvidence) fit.push_back(triageText(triageQuoted(quote), triageBody(), ink()));
    if (!t.profileReasons.empty()) {
        auto* divider = new QWidget;
        auto* space = new QVBoxLayout(divider);
        space->setContentsMargins(0, 2, 0, 2);
        auto* rule = new QWidget;
        rule->setFixedHeight(1);
        QColor hairline(0, 0, 0);
        hairline.setAlphaF(0.08f);
        triageFill(rule, hairline);
        space->addWidget(rule);
        fit.push_back(divider);
        fit.push_back(
            triageText(QString::fromUtf8(kTriageProfileContext), OS::tavikText(10, QFont::Bold), secondaryInk()));
        for (const std::string& reason : t.profileReasons)
            fit.push_back(triageText(QString::fromStdString(reason), triageSubheadline(), ink()));
    }
    auto* note = new QWidget;
    auto* noteSpace = new QVBoxLayout(note);
    noteSpace->setContentsMargins(0, 4, 0, 0);
    noteSpace->addWidget(triageText(QString::fromUtf8(kTriageFitNote), triageCaption(), secondaryInk()));
    fit.push_back(note);
    fit_ = new InboxTriageCard(QString::fromUtf8(kTriageFit), QStringLiteral("person.crop.rectangle"), fit);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(18);
    cards->addWidget(evidence_, 1);
    cards->addWidget(fit_, 1);
    stack->addLayout(cards);
    stack->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    triageFill(scroll->viewport(), backdrop());
    triageFill(content, backdrop());
    scroll->setWidget(content);
    return scroll;
}

QWidget* InboxTriageMacSheet::footer() {
    auto* bar = new QWidget;
    triageFill(bar, cardFill());
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    words->setSpacing(5);
    words->addWidget(triageText(QString::fromUtf8(kTriageDecision), triageHeadline(), ink()));
    words->addWidget(triageText(QString::fromUtf8(kTriageDecisionNote), triageCaption(), secondaryInk()));
    top->addLayout(words, 1);
    top->addStretch(0);
    done_ = new OSPillButton({.label = QString::fromUtf8(kTriageDone), .height = 34, .fontSize = 12.5},
                             [this](OSPillButton::Done finished) {
                                 finished();
                                 if (closeAction_) closeAction_();
                             });
    top->addWidget(done_, 0, Qt::AlignTop);
    column->addLayout(top);

    savedLine_ = triageSymbolLabel(QStringLiteral("checkmark.circle.fill"), QString::fromUtf8(kTriageSaved),
                                   triageSubheadline(), 11, secondaryInk());
    savedLine_->setAccessibleName(QString::fromUtf8(kTriageSavedSpoken));
    column->addWidget(savedLine_);

    decisions_ = new QWidget;
    auto* row = new QHBoxLayout(decisions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto decide = [this](const char* decision) {
        return [this, decision](OSPillButton::Done finished) {
            finished();
            if (save_) save_(decision);
        };
    };
    keep_ = new OSPillButton({.glyph = QStringLiteral("tray"),
                              .label = QString::fromUtf8(kTriageKeep),
                              .filled = false,
                              .wide = true,
                              .height = 42,
                              .fontSize = 12.5},
                             decide(InboxTriageDecision::kReview));
    handled_ = new OSPillButton({.glyph = QStringLiteral("checkmark"),
                                 .label = QString::fromUtf8(kTriageHandled),
                                 .filled = true,
                                 .wide = true,
                                 .height = 42,
                                 .fontSize = 12.5},
                                decide(InboxTriageDecision::kDone));
    row->addWidget(keep_, 1);
    row->addWidget(handled_, 1);
    column->addWidget(decisions_);

    errorLine_ = triageSymbolLabel(QStringLiteral("exclamationmark.circle"), QString::fromUtf8(kTriageFailed),
                                   triageSubheadline(), 11, failureRed());
    column->addWidget(errorLine_);
    return bar;
}

void InboxTriageMacSheet::setState(bool saved, bool failed) {
    fields_.saved = saved;
    fields_.failed = failed;
    // Hidden rather than rebuilt: the state changes from inside a click of
    // the very buttons it hides.
    done_->setVisible(saved);
    savedLine_->setVisible(saved);
    decisions_->setVisible(!saved);
    errorLine_->setVisible(failed);
}

// --- InboxTriageDetails ------------------------------------------------------

InboxTriageDetails::InboxTriageDetails(std::string personID, QString name, InboxTriage triage, std::string photoPath,
                                       std::function<void()> dismiss, TavikDB* db, QWidget* parent)
    : QWidget(parent),
      personID_(std::move(personID)),
      name_(std::move(name)),
      triage_(std::move(triage)),
      photoPath_(std::move(photoPath)),
      dismiss_(std::move(dismiss)),
      db_(db),
      clock_(&Clock::system()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sheet_ = new InboxTriageMacSheet(
        {name_, photoPath_, triage_, saved_, failed_}, [this](const std::string& decision) { save(decision); },
        [this] {
            if (dismiss_) dismiss_();
        });
    layout->addWidget(sheet_);
}

void InboxTriageDetails::save(const std::string& decision) {
    // One decision per presentation.
    if (saved_) return;
    TavikDB& db = db_ ? *db_ : TavikDB::shared();
    const bool committed = InboxTriageDecision::save(db, personID_, triage_, decision, clock_->now());
    saved_ = committed;
    failed_ = !committed;
    sheet_->setState(saved_, failed_);
}

QDialog* InboxTriageDetails::present(QWidget* host, std::string personID, QString name, InboxTriage triage,
                                     std::string photoPath, std::function<void()> closed, TavikDB* db) {
    QWidget* parent = host ? host->window() : nullptr;
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);  // gone once closed
    dialog->setWindowTitle(QString::fromUtf8(kTriageTitle));
    dialog->setMinimumSize(InboxTriageMacSheet::kMinWidth, InboxTriageMacSheet::kMinHeight);
    dialog->setMaximumSize(InboxTriageMacSheet::kWidth, InboxTriageMacSheet::kHeight);
    dialog->resize(InboxTriageMacSheet::kWidth, InboxTriageMacSheet::kHeight);

    QPointer<QDialog> weakDialog(dialog);
    auto* view = new InboxTriageDetails(
        std::move(personID), std::move(name), std::move(triage), std::move(photoPath),
        [weakDialog] {
            // A second close (a click racing Escape) changes nothing.
            if (weakDialog && weakDialog->isVisible()) weakDialog->reject();
        },
        db, dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    auto pending = std::make_shared<std::function<void()>>(std::move(closed));
    QObject::connect(dialog, &QDialog::finished, dialog, [pending](int) {
        if (auto run = std::exchange(*pending, nullptr)) run();
    });

    SheetSurface::present(dialog);
    return dialog;
}

}  // namespace tavik
