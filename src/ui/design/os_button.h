#pragma once
// The kit's button, in one of its two feels:
// - press: for buttons that draw their own look; the label shrinks a little
//   while pressed and fades when disabled;
// - feedback: for plain glyph and text buttons; a tinted shape over the label
//   shows hover and press, and the label dims when disabled.
// Subclasses draw the label; the button applies the feel around it.
#include "ui/design/animated_value.h"
#include "ui/design/feedback.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace tavik {

class OSButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Feel { press, feedback };

    struct FeedbackStyle {
        OSFeedbackShape shape = OSFeedbackShape::circle();
        bool hover = true;
        std::optional<QColor> tint;
        bool dimsDisabled = true;
    };

    explicit OSButton(QWidget* parent = nullptr);

    void usePress();
    void useFeedback(const FeedbackStyle& style);
    Feel feel() const { return feel_; }
    const FeedbackStyle& feedbackStyle() const { return feedback_; }

    // Pointer over the button while it is enabled.
    bool hovering() const { return hovering_; }
    // Label painter for buttons that are not subclassed.
    void setLabelPainter(std::function<void(QPainter&, const QRectF&)> painter);
    // The area that takes clicks; the whole rectangle unless a shape is set.
    void setHitShape(std::optional<OSFeedbackShape> shape) { hitShape_ = shape; }

    // Current values of the feel, for drawing and for tests.
    double currentScale() const { return scale_->value(); }
    double currentSurfaceOpacity() const { return surface_->value(); }
    double labelOpacity() const;

signals:
    void hoverChanged(bool hovering);

protected:
    virtual void paintLabel(QPainter& p, const QRectF& rect);
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovering(bool on);
    void refresh();

    Feel feel_ = Feel::press;
    FeedbackStyle feedback_{};
    bool hovering_ = false;
    bool wasDown_ = false;
    std::optional<OSFeedbackShape> hitShape_;
    std::function<void(QPainter&, const QRectF&)> painter_;
    AnimatedValue* scale_;
    AnimatedValue* surface_;
};

}  // namespace tavik
