#include "ui/leads/reply_preview_content.h"

#include "core/messaging/stage_tone.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/leads/reply_pill.h"
#include "ui/messaging/stage_color.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {
namespace {

QLabel* replyPreviewLabel(const QString& text, const QFont& font, const QColor& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The assistant's words are never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    return label;
}

// A scroll area that shows what lies under it (taking its widget turned the fill on).
void replyPreviewClear(QScrollArea* area) {
    area->viewport()->setAutoFillBackground(false);
    area->widget()->setAutoFillBackground(false);
}

QString replyPreviewJoined(const std::vector<std::string>& items) {
    QStringList out;
    for (const auto& s : items) out << QString::fromStdString(s);
    return out.join(QStringLiteral(", "));
}

}  // namespace

ReplyPreviewContent::ReplyPreviewContent(ReplyDraft reply, bool hasDraft, std::function<void()> insert, QWidget* parent)
    : QWidget(parent), reply_(std::move(reply)), hasDraft_(hasDraft) {
    setObjectName(QStringLiteral("tavik.replyPreview.content"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    body_ = new QWidget;
    auto* stack = new QVBoxLayout(body_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    text_ = replyPreviewLabel(QString::fromStdString(reply_.text), OS::tavikText(14), OS::text().light, body_);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setObjectName(QStringLiteral("tavik.replyPreview.text"));
    stack->addWidget(text_);
    if (!reply_.why.empty()) {
        why_ = replyPreviewLabel(QString::fromStdString(reply_.why), OS::tavikText(12), OS::dim().light, body_);
        stack->addWidget(why_);
    }
    if (!reply_.unverified.empty()) {
        auto* line = new QWidget(body_);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QColor warn = StageColor::of(StageTone::warn, Appearance::aqua);
        auto* mark = new SymbolView(QStringLiteral("exclamationmark.triangle"), 12, warn, line);
        mark->setFixedSize(14, 16);
        row->addWidget(mark, 0, Qt::AlignTop);
        check_ = replyPreviewLabel(QString::fromUtf8(kCheckPrefix) + replyPreviewJoined(reply_.unverified),
                                   OS::tavikText(12), warn, line);
        row->addWidget(check_, 1, Qt::AlignTop);
        stack->addWidget(line);
    }

    stack->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidget(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    replyPreviewClear(scroll_);
    column->addWidget(scroll_);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    foot->addWidget(replyPreviewLabel(QString::fromUtf8(kReviewLine), OS::tavikText(11), OS::dim().light, this));
    foot->addStretch(1);

    insert_ = new OSButton(this);
    insert_->setObjectName(QStringLiteral("tavik.replyPreview.insert"));
    insert_->useFeedback({OSFeedbackShape::capsule(), true, std::nullopt, true});
    insert_->setHitShape(OSFeedbackShape::capsule());
    insert_->setCursor(Qt::PointingHandCursor);
    const QString label = insertLabel();
    insert_->setText(label);
    insert_->setAccessibleName(label);
    const QFont font = OS::tavikText(12, QFont::DemiBold);
    const QFontMetricsF fm(font);
    constexpr double kGlyph = 12, kGap = 6;
    insert_->setFixedSize(int(std::ceil(14 * 2 + kGlyph + kGap + fm.horizontalAdvance(label))),
                          int(std::ceil(8 * 2 + std::max(fm.height(), kGlyph))));
    insert_->setLabelPainter([label, font, fm](QPainter& p, const QRectF& r) {
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, ReplyPill::charcoal(r));
        const QRectF glyph(r.left() + 14, r.center().y() - kGlyph / 2, kGlyph, kGlyph);
        SymbolView::paint(p, QStringLiteral("arrow.down"), kGlyph, ReplyPill::ink(), glyph);
        p.setFont(font);
        p.setPen(ReplyPill::ink());
        p.drawText(QRectF(glyph.right() + kGap, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label);
    });
    connect(insert_, &QAbstractButton::clicked, this, [insert = std::move(insert)] {
        if (insert) insert();
    });
    foot->addWidget(insert_);
    column->addLayout(foot);
    fitScroll();
}

QString ReplyPreviewContent::insertLabel() const {
    return hasDraft_ ? QStringLiteral("Add to draft") : QStringLiteral("Use reply");
}

void ReplyPreviewContent::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitScroll();
}

// The reply area takes the height its text needs, up to the cap; past it, it scrolls.
void ReplyPreviewContent::fitScroll() {
    // The scroll area spans this view's width; its body wraps at it.
    const int width = std::max(1, this->width());
    QLayout* layout = body_->layout();
    const int needed = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
    scroll_->setFixedHeight(std::min(needed, kMaxTextHeight));
}

}  // namespace tavik
