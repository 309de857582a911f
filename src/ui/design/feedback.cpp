#include "ui/design/feedback.h"

#include <algorithm>

namespace tavik {

QPainterPath OSFeedbackShape::path(const QRectF& rect) const {
    QPainterPath p;
    switch (kind) {
        case Kind::rounded: {
            const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
            p.addRoundedRect(rect, r, r);
            break;
        }
        case Kind::capsule: {
            const double r = std::min(rect.width(), rect.height()) / 2;
            p.addRoundedRect(rect, r, r);
            break;
        }
        case Kind::circle: {
            const double d = std::min(rect.width(), rect.height());
            p.addEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
            break;
        }
    }
    return p;
}

PressLook pressLook(bool enabled, bool pressed, bool reduceMotion) {
    PressLook look;
    look.scale = (enabled && pressed && !reduceMotion) ? 0.96 : 1.0;
    look.opacity = enabled ? 1.0 : 0.45;
    look.animated = !reduceMotion;
    return look;
}

double feedbackSurfaceOpacity(bool enabled, bool hovered, bool pressed) {
    if (!enabled) return 0;
    if (pressed) return 0.13;
    if (hovered) return 0.065;
    return 0;
}

double feedbackLabelOpacity(bool enabled, bool dimsDisabled) { return (enabled || !dimsDisabled) ? 1.0 : 0.45; }

QColor feedbackInk(const std::optional<QColor>& tint, bool onCharcoal, const QColor& text) {
    if (tint) return *tint;
    return onCharcoal ? QColor(Qt::white) : text;
}

double fieldRingOpacity(bool focused, bool enabled) { return (focused && enabled) ? 0.55 : 0.0; }

}  // namespace tavik
