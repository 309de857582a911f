#include "ui/leads/more_suggestions.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace tavik {

MoreSuggestions::MoreSuggestions(QString glyph, std::function<void()> action, QWidget* parent)
    : OSButton(parent), glyph_(std::move(glyph)) {
    useFeedback({OSFeedbackShape::capsule(), false, std::nullopt, true});
    setHitShape(OSFeedbackShape::circle());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSide, kSide);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    connect(this, &OSButton::hoverChanged, this, [this](bool) { update(); });
}

void MoreSuggestions::paintLabel(QPainter& p, const QRectF& rect) {
    if (StartupPiece::paintCover(p, this, rect, {true, OS::text().light, std::nullopt})) return;
    QPainterPath circle;
    circle.addEllipse(rect);
    p.fillPath(circle, OS::lift(hovering() ? 0.1 : 0.06));
    const QColor ink = DesignEnvironment::resolve(hovering() ? OS::text() : OS::dim(), this);
    SymbolView::paint(p, glyph_, 12, ink, rect);
}

}  // namespace tavik
