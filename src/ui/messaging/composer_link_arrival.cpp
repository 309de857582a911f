#include "ui/messaging/composer_link_arrival.h"

#include "core/util/delay_scheduler.h"
#include "ui/design/animated_value.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tavik {

// Draws the chip moved, scaled about its bottom-leading corner, faded and
// shadowed, with the capsule outline over it. Off while the chip looks as it
// does at rest, so a settled chip paints itself directly.
class ComposerLinkArrival::Effect : public QGraphicsEffect {
public:
    explicit Effect(QObject* parent) : QGraphicsEffect(parent) { setEnabled(false); }

    void setLook(const Look& look) {
        look_ = look;
        setEnabled(look.opacity < 1 || look.offsetY != 0 || look.scale != 1 || look.shadowAlpha > 0 ||
                   look.outlineAlpha > 0);
        updateBoundingRect();
        update();
    }
    void setOutlineColour(const QColor& c) { outline_ = c; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.adjusted(0, look_.offsetY, 0, 0)
            .united(rect.adjusted(-kShadowRadius, -kShadowRadius, kShadowRadius, kShadowRadius + kShadowDrop));
    }

    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pm.isNull()) return;
        const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
        const double w = src.width(), h = src.height();
        painter->save();
        painter->setWorldTransform(QTransform());
        QTransform move;
        move.translate(offset.x(), offset.y() + look_.offsetY + h * (1 - look_.scale));
        move.scale(look_.scale, look_.scale);
        painter->setTransform(move);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF chip(0, 0, w, h);
        if (look_.shadowAlpha > 0 && look_.opacity > 0) {
            // A soft capsule below: the alpha spread over the radius, 5 points down.
            for (int i = int(kShadowRadius); i >= 1; --i) {
                const QRectF r = chip.adjusted(-i / 2.0, -i / 2.0 + kShadowDrop, i / 2.0, i / 2.0 + kShadowDrop);
                QPainterPath s;
                s.addRoundedRect(r, r.height() / 2, r.height() / 2);
                painter->fillPath(s,
                                  QColor(0, 0, 0, int(255 * look_.shadowAlpha * look_.opacity / kShadowRadius * 1.6)));
            }
        }
        painter->setOpacity(look_.opacity);
        painter->drawPixmap(0, 0, pm);
        if (look_.outlineAlpha > 0) {
            QColor c = outline_;
            c.setAlphaF(float(look_.outlineAlpha));
            painter->setOpacity(1);
            painter->setPen(QPen(c, 1));
            painter->setBrush(Qt::NoBrush);
            const QRectF inner = chip.adjusted(0.5, 0.5, -0.5, -0.5);
            painter->drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        }
        painter->restore();
    }

private:
    Look look_{};
    QColor outline_;
};

ComposerLinkArrival* ComposerLinkArrival::attach(QWidget* chip, double duration, DelayScheduler& delays) {
    return new ComposerLinkArrival(chip, duration, delays);
}

ComposerLinkArrival::ComposerLinkArrival(QWidget* chip, double duration, DelayScheduler& delays)
    : QObject(chip),
      chip_(chip),
      delays_(delays),
      duration_(duration),
      effect_(new Effect(chip)),
      progress_(new AnimatedValue(0, chip)),
      outline_(new AnimatedValue(0, chip)) {
    chip->setGraphicsEffect(effect_);
    auto push = [this] {
        if (chip_) effect_->setOutlineColour(DesignEnvironment::resolve(OS::text(), chip_));
        effect_->setLook(look());
    };
    connect(progress_, &AnimatedValue::changed, this, push);
    connect(outline_, &AnimatedValue::changed, this, push);
    chip->installEventFilter(this);
    push();
    if (chip->isVisible()) run();
}

ComposerLinkArrival::Look ComposerLinkArrival::look() const {
    const double p = progress_->value();
    Look l;
    l.opacity = p;
    if (!reduce_) {
        l.offsetY = -kDrop * (1 - p);
        l.scale = kStartScale + (1 - kStartScale) * p;
        l.shadowAlpha = kShadowAlpha * (1 - p);
    }
    l.outlineAlpha = outline_->value();
    return l;
}

bool ComposerLinkArrival::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chip_) {
        if (event->type() == QEvent::Show)
            run();
        else if (event->type() == QEvent::Hide)
            interrupt();
    }
    return QObject::eventFilter(watched, event);
}

void ComposerLinkArrival::run() {
    if (running_ || settled_) return;
    if (!started_) {
        // The setting as it stands when the chip first appears.
        reduce_ = OSMotion::reduce();
        started_ = true;
        effect_->setLook(look());
    }
    running_ = true;
    wait(kLeadIn, &ComposerLinkArrival::settle);
}

void ComposerLinkArrival::interrupt() {
    if (!running_) return;
    running_ = false;
    ++generation_;
    if (highlighted_) {
        highlighted_ = false;
        emit highlightChanged(false);
    }
    outline_->jump(0);
}

void ComposerLinkArrival::wait(double seconds, void (ComposerLinkArrival::*step)()) {
    QPointer<ComposerLinkArrival> self(this);
    const unsigned generation = generation_;
    delays_.after(seconds, [self, generation, step] {
        if (!self || self->generation_ != generation || !self->running_) return;
        ((*self).*step)();
    });
}

void ComposerLinkArrival::settle() {
    settled_ = true;
    if (reduce_)
        progress_->set(1, MotionCurve::easeOut(kReducedSeconds));
    else
        progress_->set(1, MotionCurve::springOf(duration_, 1));
    wait(reduce_ ? kReducedSeconds : duration_, &ComposerLinkArrival::light);
}

void ComposerLinkArrival::light() {
    highlighted_ = true;
    outline_->jump(kOutlineAlpha);
    emit highlightChanged(true);
    wait(kFlashHold, &ComposerLinkArrival::fade);
}

void ComposerLinkArrival::fade() {
    highlighted_ = false;
    running_ = false;
    outline_->set(0, MotionCurve::easeOut(kFlashFade));
    emit highlightChanged(false);
}

}  // namespace tavik
