#include "ui/leads/add_tag_button.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/pill_plate.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include <utility>

namespace tavik {
namespace {

constexpr double kAddTagPadX = 9;
constexpr double kAddTagPlus = 10;
constexpr double kAddTagSpacing = 4;

QString addTagText() { return QStringLiteral("Add tag"); }

}  // namespace

AddTagButton::AddTagButton(std::function<void()> open, QWidget* parent) : OSButton(parent) {
    useFeedback({.shape = OSFeedbackShape::capsule(), .hover = false, .tint = std::nullopt, .dimsDisabled = true});
    setToolTip(QStringLiteral("Add a tag"));
    setAccessibleName(addTagText());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open) open();
    });
    connect(this, &OSButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize AddTagButton::sizeHint() const {
    const QFontMetricsF fm(PillPlate::labelFont());
    const double height = PillPlate::kGlyph + 2 * PillPlate::kPadY;
    return {int(std::ceil(2 * kAddTagPadX + kAddTagPlus + kAddTagSpacing + fm.horizontalAdvance(addTagText()))),
            int(std::ceil(height))};
}

void AddTagButton::paintLabel(QPainter& p, const QRectF& rect) {
    const bool hovered = hovering();
    const QRectF outline = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor rim = DesignEnvironment::resolve(hovered ? OS::dim() : OS::faint(), this);
    if (!hovered) rim.setAlphaF(rim.alphaF() * 0.35f);  // barely there until hovered
    QPen pen(rim, 1);
    pen.setDashPattern({kDash, kGap});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);

    const QColor ink = DesignEnvironment::resolve(hovered ? OS::text() : OS::faint(), this);
    const QRectF plus(rect.left() + kAddTagPadX, rect.top(), kAddTagPlus, rect.height());
    SymbolView::paint(p, QStringLiteral("plus"), kAddTagPlus, ink, plus);
    p.setFont(PillPlate::labelFont());
    p.setPen(ink);
    p.drawText(QRectF(plus.right() + kAddTagSpacing, rect.top(), rect.width(), rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter, addTagText());
}

}  // namespace tavik
