#pragma once
// The arithmetic of press and hover feedback and of the field focus ring,
// shared by every button of the kit.
#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace tavik {

struct OSFeedbackShape {
    enum class Kind { rounded, capsule, circle };
    Kind kind = Kind::circle;
    double radius = 0;

    static OSFeedbackShape rounded(double r) { return {Kind::rounded, r}; }
    static OSFeedbackShape capsule() { return {Kind::capsule, 0}; }
    static OSFeedbackShape circle() { return {Kind::circle, 0}; }

    QPainterPath path(const QRectF& rect) const;
};

// The light press style: shrinks while pressed, fades when disabled.
struct PressLook {
    double scale = 1;
    double opacity = 1;
    bool animated = true;
};
PressLook pressLook(bool enabled, bool pressed, bool reduceMotion);

// The tinted surface laid over a plain glyph or text button.
double feedbackSurfaceOpacity(bool enabled, bool hovered, bool pressed);
double feedbackLabelOpacity(bool enabled, bool dimsDisabled);
QColor feedbackInk(const std::optional<QColor>& tint, bool onCharcoal, const QColor& text);

// The focus ring of text fields.
double fieldRingOpacity(bool focused, bool enabled);
constexpr double kFieldRingWidth = 1.5;

}  // namespace tavik
