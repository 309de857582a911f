#pragma once
// The hover, press and disabled feedback of a small action item (a toolbar
// action, a small button): a soft white surface in a rounded rectangle of
// radius 9 over the item that lights up under the pointer and more strongly
// while pressed, and the whole item at 0.45 opacity while disabled. Hover
// changes ease out over 0.12 s, press changes over 0.08 s; with reduce motion
// on, both apply at once. The surface never takes clicks.
#include <QObject>

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace tavik {

class AnimatedValue;

class ActionItemFeedback : public QObject {
    Q_OBJECT
public:
    static constexpr double kRadius = 9;
    static constexpr double kDisabledOpacity = 0.45;
    static constexpr double kHoverSeconds = 0.12;
    static constexpr double kPressSeconds = 0.08;

    // Gives `item` the feedback; it belongs to the item. Once per item: a
    // second call answers the first feedback.
    static ActionItemFeedback* attach(QAbstractButton* item);

    bool hovering() const { return hovering_; }
    bool pressed() const;
    // The surface's opacity now (animated) and where it is heading.
    double surfaceOpacity() const;
    double surfaceTarget() const;
    // The opacity the whole item is drawn at.
    double itemOpacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Surface;
    explicit ActionItemFeedback(QAbstractButton* item);
    void refresh();

    QAbstractButton* item_;
    Surface* surface_;
    AnimatedValue* level_;
    QGraphicsOpacityEffect* dimmer_;
    bool hovering_ = false;
    bool wasPressed_ = false;
};

}  // namespace tavik
