#include "ui/design/appearance.h"

#include "ui/design/os.h"

#include <QEasingCurve>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace tavik {

OSAppearance& OSAppearance::shared() {
    static OSAppearance* instance = new OSAppearance();  // lives for the process
    return *instance;
}

OSAppearance::OSAppearance() : light_(OS::isLight()) {}

void OSAppearance::toggle() {}

void OSAppearance::ghostDidAppear() {
    if (!dissolveArmed_) return;
    QPointer<OSAppearance> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->beginDissolve();
    });
}

void OSAppearance::beginDissolve() {
    if (!dissolveArmed_) return;
    dissolveArmed_ = false;
    // The snapshot of the old look fades out over the new one.
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            ghostOpacity_ = v.toDouble();
            emit changed();
        });
    }
    fade_->stop();
    fade_->setStartValue(ghostOpacity_);
    fade_->setEndValue(0.0);
    fade_->setDuration(int(kFadeSeconds * 1000));
    fade_->start();
    QPointer<OSAppearance> self(this);
    QTimer::singleShot(int(kClearAfterSeconds * 1000), this, [self] {
        if (!self) return;
        self->ghost_.reset();
        self->flipping_ = false;
        emit self->changed();
    });
}

}  // namespace tavik
