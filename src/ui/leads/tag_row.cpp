#include "ui/leads/tag_row.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/tag_glyph.h"

#include <QPainter>

#include <utility>

namespace tavik {
namespace {

constexpr double kTagRowPadX = 8;

}  // namespace

TagRow::TagRow(QString glyph, QString text, std::function<void()> run, QWidget* parent)
    : OSButton(parent), glyph_(std::move(glyph)), text_(std::move(text)) {
    useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = false, .tint = std::nullopt, .dimsDisabled = true});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text_);
    connect(this, &QAbstractButton::clicked, this, [run = std::move(run)] {
        if (run) run();
    });
}

QSize TagRow::sizeHint() const {
    const QFontMetrics fm(OS::bodyFont());
    return {int(2 * kTagRowPadX + kGlyphColumn + kGap + fm.horizontalAdvance(text_)), int(kHeight)};
}

void TagRow::paintLabel(QPainter& p, const QRectF& rect) {
    if (hovering()) {
        QColor wash = DesignEnvironment::resolve(OS::text(), this);
        wash.setAlphaF(0.06f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(rect, 8, 8);
    }
    const QRectF column(rect.left() + kTagRowPadX, rect.top(), kGlyphColumn, rect.height());
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    const std::optional<QString> picture = glyph_ == "tag" ? TagGlyph::forTag(text_) : std::nullopt;
    if (picture)
        TagGlyph::paint(p, column, *picture, kGlyphColumn, QStringLiteral("tag"), faint);
    else
        SymbolView::paint(p, glyph_, 12, faint, column);
    const QRectF words(column.right() + kGap, rect.top(), rect.right() - column.right() - kGap - kTagRowPadX,
                       rect.height());
    p.setFont(OS::bodyFont());
    p.setPen(DesignEnvironment::resolve(OS::text(), this));
    p.drawText(words, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(OS::bodyFont()).elidedText(text_, Qt::ElideRight, int(words.width())));
}

}  // namespace tavik
