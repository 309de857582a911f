#include "ui/shell/workspace_loading_mark.h"

#include "core/shell/launch_scene_plan.h"
#include "ui/design/display_font.h"
#include "ui/design/motion.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tavik {

namespace {

using Geometry = LaunchMarkGeometry;

const QColor kLoadingMarkInk{14, 15, 17};

QFont loadingMarkWordFont() { return DisplayFont::font(DisplayFont::name(QFont::DemiBold), Geometry::kWordSize); }

}  // namespace

WorkspaceLoadingMark::WorkspaceLoadingMark(std::optional<QImage> image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), animation_(new QVariantAnimation(this)) {
    if (image_ && image_->isNull()) image_.reset();
    setObjectName(QStringLiteral("tavik.launch.mark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(int(Geometry::kSweepSeconds * 1000));
    animation_->setLoopCount(-1);  // jumps back and sweeps again, never reversing
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        sweep_ = v.toDouble();
        update();
    });
}

void WorkspaceLoadingMark::setSweeping(bool on) {
    on = on && image_.has_value();
    if (on == sweeping_) return;
    sweeping_ = on;
    animation_->stop();
    sweep_ = 0;
    if (on) animation_->start();
    update();
}

double WorkspaceLoadingMark::bandOffset() const {
    const MotionCurve ease = MotionCurve::easeInOut(Geometry::kSweepSeconds);
    return Geometry::bandOffset(ease.progress(sweep_ * Geometry::kSweepSeconds));
}

QSize WorkspaceLoadingMark::sizeHint() const {
    const int frame = int(Geometry::kFrame);
    if (image_) return {frame, frame};
    const QSizeF text = QFontMetricsF(loadingMarkWordFont()).size(Qt::TextSingleLine, QStringLiteral("Tavik"));
    return {std::max(frame, int(std::ceil(text.width()))), std::max(frame, int(std::ceil(text.height())))};
}

QRectF WorkspaceLoadingMark::imageRect() const {
    // Scaled to fit the square, centred in it, proportions kept.
    const QRectF frame(width() / 2.0 - Geometry::kFrame / 2, height() / 2.0 - Geometry::kFrame / 2, Geometry::kFrame,
                       Geometry::kFrame);
    const double w = image_->width(), h = image_->height();
    const double fit = std::min(frame.width() / w, frame.height() / h);
    return {frame.center().x() - w * fit / 2, frame.center().y() - h * fit / 2, w * fit, h * fit};
}

void WorkspaceLoadingMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_) {
        p.setFont(loadingMarkWordFont());
        p.setPen(kLoadingMarkInk);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Tavik"));
        return;
    }
    const QRectF markRect = imageRect();
    p.drawImage(markRect, *image_);
    if (!sweeping_) return;
    // The band is drawn on its own layer and then cut to the mark's shape, so
    // it lights only the mark and never the panel around it.
    const double dpr = devicePixelRatioF();
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        lp.translate(width() / 2.0 + bandOffset(), height() / 2.0);
        lp.rotate(Geometry::kBandTurnDegrees);
        const QRectF band(-Geometry::kBandWidth / 2, -Geometry::kBandHeight / 2, Geometry::kBandWidth,
                          Geometry::kBandHeight);
        QLinearGradient light(band.left(), 0, band.right(), 0);
        QColor white(255, 255, 255, 0);
        light.setColorAt(0, white);
        white.setAlphaF(float(Geometry::kBandOpacity));
        light.setColorAt(0.5, white);
        white.setAlpha(0);
        light.setColorAt(1, white);
        lp.fillRect(band, light);
        lp.resetTransform();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(markRect, *image_);
    }
    p.drawImage(QPointF(0, 0), layer);
}

}  // namespace tavik
