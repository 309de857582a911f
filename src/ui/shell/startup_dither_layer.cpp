#include "ui/shell/startup_dither_layer.h"

#include "core/platform/system_log.h"
#include "ui/design/motion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace tavik {

namespace {

StartupDitherLayer::ImageSource& ditherImageSource() {
    static StartupDitherLayer::ImageSource source;
    return source;
}

void noteMissingDitherImages() {
    static std::once_flag once;
    std::call_once(once, [] {
        systemLog("tavik.native: no text-art glyph images for the startup dither yet; its rows draw nothing");
    });
}

// One looping animation on the kit's animation clock gives every moving
// layer the same time; it runs only while some layer moves.
class DitherMotionTime {
public:
    static constexpr int kLoopMs = 3600;  // a whole number of sweeps and flickers

    static DitherMotionTime& shared() {
        static DitherMotionTime time;
        return time;
    }
    void join(StartupDitherLayer* layer) {
        layers_.insert(layer);
        if (!animation_) {
            animation_ = new QVariantAnimation();
            animation_->setStartValue(0.0);
            animation_->setEndValue(1.0);
            animation_->setDuration(kLoopMs);
            animation_->setLoopCount(-1);
            QObject::connect(animation_, &QVariantAnimation::valueChanged, [this] {
                for (auto* l : layers_) l->update();
            });
        }
        if (animation_->state() != QAbstractAnimation::Running) {
            animation_->start();
            animation_->setCurrentTime(int(std::fmod(offsetMs_, kLoopMs)));
        }
    }
    void leave(StartupDitherLayer* layer) {
        layers_.erase(layer);
        if (layers_.empty() && animation_ && animation_->state() == QAbstractAnimation::Running) {
            offsetMs_ = animation_->currentTime();
            animation_->stop();
        }
    }
    double seconds() const {
        const double ms =
            animation_ && animation_->state() == QAbstractAnimation::Running ? animation_->currentTime() : offsetMs_;
        return ms / 1000.0;
    }

private:
    std::set<StartupDitherLayer*> layers_;
    QVariantAnimation* animation_ = nullptr;
    double offsetMs_ = 0;
};

const CubicBezier kDitherSweepCurve{0.45, 0.05, 0.55, 0.95};

}  // namespace

void StartupDitherLayer::installImageSource(ImageSource source) { ditherImageSource() = std::move(source); }
bool StartupDitherLayer::hasImageSource() { return bool(ditherImageSource()); }

double StartupDitherLayer::motionSeconds() { return DitherMotionTime::shared().seconds(); }

StartupDitherLayer::StartupDitherLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}

StartupDitherLayer::~StartupDitherLayer() { DitherMotionTime::shared().leave(this); }

void StartupDitherLayer::configure(int row, std::optional<QColor> ink, bool animated,
                                   std::optional<double> cornerRadius) {
    const bool animationChanged = animated != animated_;
    row_ = row;
    ink_ = ink;
    clipRadius_ = cornerRadius;
    animated_ = animated;
    updateTextures();
    if (animationChanged) updateMotion();
}

void StartupDitherLayer::stop() {
    moving_ = false;
    DitherMotionTime::shared().leave(this);
    update();
}

double StartupDitherLayer::clipRadius() const { return clipRadius_.value_or(std::min(width(), height()) / 2.0); }

bool StartupDitherLayer::waveVisible() const { return animated_ && isVisible() && textures_.size() >= 2; }

void StartupDitherLayer::updateTextures() {
    if (!ink_ || width() <= 0 || height() <= 0) return;
    const QString key = QStringLiteral("%1x%2|%3|%4|%5")
                            .arg(width())
                            .arg(height())
                            .arg(row_)
                            .arg(ink_->name(QColor::HexArgb))
                            .arg(clipRadius_ ? QString::number(*clipRadius_) : QStringLiteral("capsule"));
    if (key == renderedKey_) return;
    renderedKey_ = key;
    textures_.clear();
    if (!ditherImageSource()) {
        noteMissingDitherImages();
    } else {
        for (QImage& img : ditherImageSource()(size(), row_, *ink_))
            if (!img.isNull()) textures_.push_back(std::move(img));
    }
    ++renders_;
    update();
    updateMotion();
}

void StartupDitherLayer::updateMotion() {
    const bool move = animated_ && isVisible() && textures_.size() == 3;
    moving_ = move;
    if (move)
        DitherMotionTime::shared().join(this);
    else
        DitherMotionTime::shared().leave(this);
    update();
}

double StartupDitherLayer::bandX(double seconds) const {
    const double phaseSeconds =
        std::fmod(std::fmod(seconds - kRowDelaySeconds * row_, kSweepSeconds) + kSweepSeconds, kSweepSeconds);
    const double eased = kDitherSweepCurve.value(phaseSeconds / kSweepSeconds);
    const double from = -1.2 * 0.45 * width(), to = 2.2 * 0.45 * width();
    return from + (to - from) * eased;
}

int StartupDitherLayer::flickerIndex(double seconds) {
    const double inPair = std::fmod(seconds, 2 * kFlickerSeconds);
    return inPair < kFlickerSeconds ? 1 : 2;
}

void StartupDitherLayer::paintEvent(QPaintEvent*) {
    if (textures_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const double r = clipRadius();
    clip.addRoundedRect(QRectF(rect()), r, r);
    p.setClipPath(clip);
    p.setOpacity(kBaseOpacity);
    p.drawImage(QRectF(rect()), textures_[0]);
    if (!moving_ || !isVisible()) return;
    const double t = motionSeconds();
    const QImage& bright = textures_[size_t(flickerIndex(t))];
    // The bright image shows through a soft band: clear, white, white, clear.
    QImage wave(size(), QImage::Format_ARGB32_Premultiplied);
    wave.fill(Qt::transparent);
    {
        QPainter w(&wave);
        w.drawImage(QRectF(rect()), bright);
        w.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const double x = bandX(t), bw = kBandWidthFraction * width();
        QLinearGradient band(x, 0, x + bw, 0);
        band.setColorAt(0, Qt::transparent);
        band.setColorAt(0.45, Qt::white);
        band.setColorAt(0.55, Qt::white);
        band.setColorAt(1, Qt::transparent);
        w.fillRect(QRectF(rect()), band);
    }
    p.setOpacity(kWaveOpacity);
    p.drawImage(QPointF(0, 0), wave);
}

void StartupDitherLayer::resizeEvent(QResizeEvent*) { updateTextures(); }
void StartupDitherLayer::showEvent(QShowEvent*) { updateMotion(); }
void StartupDitherLayer::hideEvent(QHideEvent*) { updateMotion(); }

}  // namespace tavik
