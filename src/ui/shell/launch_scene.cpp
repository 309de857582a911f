#include "ui/shell/launch_scene.h"

#include "ui/design/os.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tavik {

TavikLaunchScene::TavikLaunchScene(QWidget* parent) : QWidget(parent), spin_(new QVariantAnimation(this)) {
    setAccessibleName(QStringLiteral("Tavik"));
    setReady(false);
    spin_->setStartValue(0.0);
    spin_->setEndValue(1.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turn_ = v.toDouble();
        update();
    });
}

void TavikLaunchScene::setReady(bool ready) {
    ready_ = ready;
    setAccessibleDescription(ready ? QStringLiteral("Workspace ready") : QStringLiteral("Loading workspace"));
}

void TavikLaunchScene::setShowIndicator(bool show) {
    if (show == showIndicator_) return;
    showIndicator_ = show;
    if (show) {
        spin_->start();
    } else {
        spin_->stop();
    }
    update();
}

void TavikLaunchScene::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kSurface);
    if (!showIndicator_) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double size = 18;
    const QRectF mark(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
    QPen pen(OS::text().light, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // An open arc (two thirds of a turn) that turns once per cycle.
    p.drawArc(mark, int(-turn_ * 360 * 16), int(0.68 * 360 * 16));
}

}  // namespace tavik
