#include "ui/leads/suggestion_chips.h"

#include "core/leads/reply_draft_model.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_text_button.h"
#include "ui/design/symbol_view.h"
#include "ui/leads/more_suggestions.h"
#include "ui/leads/reply_pill.h"
#include "ui/leads/reply_preview_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr const char* kChipsBodyName = "tavik.replyPreview.body";
constexpr const char* kChipsStatusName = "tavik.replyPreview.status";
constexpr const char* kChipsTryAgainName = "tavik.replyPreview.tryAgain";

QLabel* chipsStatusLine(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(kChipsStatusName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(OS::tavikText(13));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, OS::dim().light);
    label->setPalette(pal);
    return label;
}

OSButton* chipsHeaderButton(const QString& glyph, const QString& text, QWidget* parent) {
    auto* b = OSTextButton::make(
        glyph, text, OS::tavikText(12, QFont::DemiBold),
        [](const QWidget* w) { return DesignEnvironment::resolve(OS::dim(), w); }, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The white card the preview sits on.
class ChipsPreviewPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(r, 18, 18);
        p.fillPath(card, Qt::white);
        p.setPen(QPen(DesignEnvironment::resolve(OS::rule(), this), 1));
        p.drawPath(card);
    }
};

}  // namespace

SuggestionChips::SuggestionChips(ReplyDraftModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.suggestionChips"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 8);
    column->setSpacing(10);

    // The strip scrolls sideways when the composer is narrow, without bars.
    auto* strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("tavik.suggestionChips.strip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(8);
    for (ReplyKind kind : kReplyKinds) {
        auto* pill = new ReplyPill(
            QString::fromUtf8(replyLabel(kind).data(), int(replyLabel(kind).size())),
            [this, kind] { model_.select(kind); }, chips);
        pill->setObjectName(QStringLiteral("tavik.suggestionChips.") + QString::fromUtf8(rawValue(kind).data()));
        pills_[static_cast<std::size_t>(kind)] = pill;
        row->addWidget(pill);
    }
    refresh_ = new MoreSuggestions(
        QStringLiteral("arrow.clockwise"), [this] { model_.refresh(); }, chips);
    refresh_->setObjectName(QStringLiteral("tavik.suggestionChips.refresh"));
    refresh_->setAccessibleName(QStringLiteral("Refresh suggested replies"));
    refresh_->setToolTip(QStringLiteral("Create fresh suggestions without changing your message"));
    row->addWidget(refresh_);
    row->addStretch(1);
    strip->setWidget(chips);
    // The strip shows the composer behind it (taking the widget turned its fill on).
    strip->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    strip->setFixedHeight(int(ReplyPill::kHeight) + 2 + 2);
    column->addWidget(strip);

    panel_ = new ChipsPreviewPanel(this);
    panel_->setObjectName(QStringLiteral("tavik.replyPreview"));
    auto* card = new QVBoxLayout(panel_);
    card->setContentsMargins(14, 14, 14, 14);
    card->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* mark = new SymbolView(QStringLiteral("sparkles"), 12, OS::dim().light, panel_);
    mark->setFixedSize(14, 14);
    header->addWidget(mark);
    auto* title = new QLabel(QString::fromUtf8(kPanelTitle), panel_);
    title->setFont(OS::tavikText(12, QFont::DemiBold));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, OS::dim().light);
    title->setPalette(pal);
    header->addWidget(title);
    header->addStretch(1);
    close_ = chipsHeaderButton(QStringLiteral("xmark"), QString(), panel_);
    close_->setObjectName(QStringLiteral("tavik.replyPreview.close"));
    close_->setAccessibleName(QStringLiteral("Close preview"));
    close_->setToolTip(QStringLiteral("Close reply preview"));
    close_->setFixedSize(24, 22);
    connect(close_, &QAbstractButton::clicked, this, [this] { model_.close(); });
    header->addWidget(close_);
    card->addLayout(header);
    bodySlot_ = new QVBoxLayout;
    bodySlot_->setContentsMargins(0, 0, 0, 0);
    card->addLayout(bodySlot_);
    column->addWidget(panel_);

    watch_ = model_.observe([this] { sync(); });
    sync();
}

SuggestionChips::~SuggestionChips() { watch_.cancel(); }

void SuggestionChips::sync() {
    for (ReplyKind kind : kReplyKinds)
        pill(kind)->setState(model_.chipSelected(kind), model_.chipWorking(kind), model_.chipWarn(kind));
    refresh_->setVisible(model_.refreshShown());
    refresh_->setEnabled(model_.refreshEnabled());
    panel_->setVisible(model_.panel() != ReplyDraftModel::Panel::closed);
    rebuildBody();
}

void SuggestionChips::rebuildBody() {
    using Panel = ReplyDraftModel::Panel;
    const Panel state = model_.panel();
    const auto draft = model_.shownDraft();
    // The body is made anew only when what it shows changes: a draft, the
    // words of its button, or the state.
    QString key = QString::number(int(state));
    if (draft)
        key += QLatin1Char('|') + QString::fromStdString(draft->id + "\x1f" + draft->text) +
               (model_.hasDraft() ? QStringLiteral("|add") : QStringLiteral("|use"));
    if (key == bodyKey_ && body_) return;
    bodyKey_ = key;
    if (body_) {
        // The old body may hold the button whose click got us here.
        bodySlot_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    if (state == Panel::closed) return;

    body_ = new QWidget(panel_);
    body_->setObjectName(QString::fromUtf8(kChipsBodyName));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    switch (state) {
        case Panel::closed:
            break;
        case Panel::working: {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(0, 8, 0, 8);
            line->setSpacing(8);
            line->addWidget(new BenchSpinner(body_), 0, Qt::AlignVCenter);
            line->addWidget(chipsStatusLine(ReplyDraftModel::kWorkingText, body_), 1);
            column->addLayout(line);
            break;
        }
        case Panel::draft:
            column->addWidget(new ReplyPreviewContent(
                *draft, model_.hasDraft(), [this] { model_.insert(); }, body_));
            break;
        case Panel::failed:
        case Panel::none: {
            column->addWidget(chipsStatusLine(
                state == Panel::failed ? ReplyDraftModel::kFailedText : ReplyDraftModel::kNoneText, body_));
            auto* again = chipsHeaderButton(QString(), QStringLiteral("Try again"), body_);
            again->setObjectName(QString::fromUtf8(kChipsTryAgainName));
            connect(again, &QAbstractButton::clicked, this, [this] { model_.tryAgain(); });
            column->addWidget(again, 0, Qt::AlignLeft);
            break;
        }
    }
    bodySlot_->addWidget(body_);
    body_->show();
}

ReplyPreviewContent* SuggestionChips::content() const {
    return body_ ? body_->findChild<ReplyPreviewContent*>() : nullptr;
}

QLabel* SuggestionChips::statusLabel() const {
    return body_ ? body_->findChild<QLabel*>(QString::fromUtf8(kChipsStatusName)) : nullptr;
}

OSButton* SuggestionChips::tryAgainButton() const {
    return body_ ? body_->findChild<OSButton*>(QString::fromUtf8(kChipsTryAgainName)) : nullptr;
}

}  // namespace tavik
