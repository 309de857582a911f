#include "ui/design/action_item_feedback.h"

#include "core/util/hover_gate.h"
#include "ui/design/animated_value.h"
#include "ui/design/feedback.h"
#include "ui/design/motion.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>

namespace tavik {

// The white surface laid over the item, the size of the item.
class ActionItemFeedback::Surface : public QWidget {
public:
    explicit Surface(QWidget* item) : QWidget(item) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    AnimatedValue* level = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const double alpha = level ? level->value() : 0;
        if (alpha <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink(Qt::white);
        ink.setAlphaF(float(alpha));
        p.fillPath(OSFeedbackShape::rounded(kRadius).path(QRectF(rect())), ink);
    }
};

ActionItemFeedback* ActionItemFeedback::attach(QAbstractButton* item) {
    if (auto* existing = item->findChild<ActionItemFeedback*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new ActionItemFeedback(item);
}

ActionItemFeedback::ActionItemFeedback(QAbstractButton* item)
    : QObject(item), item_(item), surface_(new Surface(item)), dimmer_(new QGraphicsOpacityEffect(item)) {
    level_ = new AnimatedValue(0, surface_);
    surface_->level = level_;
    surface_->setGeometry(item->rect());
    surface_->raise();
    surface_->show();
    dimmer_->setOpacity(kDisabledOpacity);
    item->setGraphicsEffect(dimmer_);
    item->installEventFilter(this);
    connect(item, &QAbstractButton::pressed, this, &ActionItemFeedback::refresh);
    connect(item, &QAbstractButton::released, this, &ActionItemFeedback::refresh);
    refresh();
}

bool ActionItemFeedback::pressed() const { return item_->isDown(); }

double ActionItemFeedback::surfaceOpacity() const { return level_->value(); }

double ActionItemFeedback::surfaceTarget() const { return level_->target(); }

double ActionItemFeedback::itemOpacity() const { return dimmer_->isEnabled() ? dimmer_->opacity() : 1.0; }

bool ActionItemFeedback::eventFilter(QObject* watched, QEvent* event) {
    if (watched != item_) return false;
    switch (event->type()) {
        case QEvent::Enter:
            // A pointer that only passes by during a scroll lights nothing.
            hovering_ = HoverGate::allow(true);
            refresh();
            break;
        case QEvent::Leave:
            hovering_ = false;
            refresh();
            break;
        case QEvent::EnabledChange:
            refresh();
            break;
        case QEvent::Resize:
            surface_->setGeometry(item_->rect());
            break;
        case QEvent::ChildAdded:
            // Content added later stays under the surface.
            surface_->raise();
            break;
        default:
            break;
    }
    return false;
}

void ActionItemFeedback::refresh() {
    const bool enabled = item_->isEnabled();
    const bool down = item_->isDown();
    dimmer_->setEnabled(!enabled);
    const double target = feedbackSurfaceOpacity(enabled, hovering_, down);
    // A press moves faster than the pointer coming and going.
    const MotionCurve curve = OSMotion::reduce()
                                  ? MotionCurve::linear(0)
                                  : MotionCurve::easeOut(down != wasPressed_ ? kPressSeconds : kHoverSeconds);
    wasPressed_ = down;
    level_->set(target, curve);
}

}  // namespace tavik
