#include "ui/messaging/voice_strip.h"

#include "ui/design/os.h"
#include "ui/messaging/stage_color.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

// The strip draws on the composer's dark takeover fill, which is the same in
// both looks, so its ink is the light look's page colour.
QColor stripPaper(double opacity) {
    QColor c = OS::paper().light;
    c.setAlphaF(float(opacity));
    return c;
}

QFont stripTimeFont() { return OS::tavikNumber(12.5); }

constexpr double kStripDotLead = 4;  // padding before the dot

}  // namespace

VoiceStrip::VoiceStrip(QWidget* parent) : QWidget(parent), blink_(new AnimatedValue(1, this)) {
    setObjectName(QStringLiteral("tavik.composer.voice"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pulse repeats and reverses for as long as the recording lasts.
    connect(blink_, &AnimatedValue::finished, this, [this] {
        if (!recording_ || OSMotion::reduce()) return;
        blink_->set(blink_->target() < 1 ? 1.0 : kBlinkLow, MotionCurve::easeInOut(0.65));
    });
}

VoiceStrip::~VoiceStrip() {
    if (faultLabel_) delete faultLabel_.data();
}

void VoiceStrip::setRecording(bool recording) {
    if (recording == recording_) return;
    recording_ = recording;
    startBlink();
    update();
}

void VoiceStrip::startBlink() {
    if (recording_) {
        if (OSMotion::reduce())
            blink_->jump(1);
        else
            blink_->set(kBlinkLow, MotionCurve::easeInOut(0.65));
    } else {
        blink_->set(1, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeOut(0.15));
    }
}

void VoiceStrip::setLevels(std::vector<double> levels) {
    levels_ = std::move(levels);
    update();
}

void VoiceStrip::setTime(const QString& text) {
    if (text == time_) return;
    time_ = text;
    updateGeometry();
    update();
}

void VoiceStrip::setFaults(const QString& composerFault, const QString& recorderFault) {
    const QString next = faultOf(composerFault, recorderFault);
    if (next == fault_) return;
    fault_ = next;
    placeFault();
}

double VoiceStrip::barHeight(const std::vector<double>& levels, int index) {
    const double level = index >= 0 && std::size_t(index) < levels.size() ? levels[std::size_t(index)] : 0.0;
    return std::max(level, 0.04) * 24 + 3;
}

double VoiceStrip::barOpacity(const std::vector<double>& levels, int index) {
    return index >= 0 && std::size_t(index) < levels.size() ? 0.85 : 0.18;
}

QString VoiceStrip::faultOf(const QString& composerFault, const QString& recorderFault) {
    return composerFault.isEmpty() ? recorderFault : composerFault;
}

std::vector<double> VoiceStrip::barHeights() const {
    std::vector<double> out(kBars);
    for (int i = 0; i < kBars; ++i) out[std::size_t(i)] = barHeight(levels_, i);
    return out;
}

std::vector<double> VoiceStrip::barOpacities() const {
    std::vector<double> out(kBars);
    for (int i = 0; i < kBars; ++i) out[std::size_t(i)] = barOpacity(levels_, i);
    return out;
}

double VoiceStrip::dotOpacity() const { return recording_ ? blink_->value() : 1.0; }

double VoiceStrip::timeWidth() const {
    return std::max(kTimeMinWidth, std::ceil(QFontMetricsF(stripTimeFont()).horizontalAdvance(time_)));
}

QRectF VoiceStrip::dotRect() const { return QRectF(kStripDotLead, (height() - kDot) / 2, kDot, kDot); }

QRectF VoiceStrip::waveRect() const {
    const double left = kStripDotLead + kDot + kSpacing;
    const double right = width() - timeWidth() - kSpacing;
    return QRectF(left, (height() - kWaveHeight) / 2, std::max(0.0, right - left), kWaveHeight);
}

QSize VoiceStrip::sizeHint() const {
    const double wave = kBars * kBarWidth + (kBars - 1) * kBarGap;
    return QSize(int(std::ceil(kStripDotLead + kDot + wave + timeWidth() + 2 * kSpacing)), int(kWaveHeight) + 2);
}

QSize VoiceStrip::minimumSizeHint() const { return QSize(0, int(kWaveHeight) + 2); }

void VoiceStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QColor dot = StageColor::of(StageTone::cold, this);
    dot.setAlphaF(float(dotOpacity()));
    p.setBrush(dot);
    p.drawEllipse(dotRect());

    // The bars hang from the leading edge; those that do not fit are cut.
    const QRectF wave = waveRect();
    p.save();
    p.setClipRect(wave);
    const double mid = wave.center().y();
    for (int i = 0; i < kBars; ++i) {
        const double x = wave.left() + i * (kBarWidth + kBarGap);
        if (x >= wave.right()) break;
        const double h = barHeight(levels_, i);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, mid - h / 2, kBarWidth, h), kBarWidth / 2, kBarWidth / 2);
        p.fillPath(bar, stripPaper(barOpacity(levels_, i)));
    }
    p.restore();

    p.setFont(stripTimeFont());
    p.setPen(stripPaper(0.8));
    const double tw = timeWidth();
    p.drawText(QRectF(width() - tw, 0, tw, height()), Qt::AlignRight | Qt::AlignVCenter, time_);
}

void VoiceStrip::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The dot starts pulsing (or settles) when the strip first appears.
    startBlink();
    watchAncestors();
    placeFault();
}

void VoiceStrip::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    placeFault();
}

void VoiceStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeFault();
}

void VoiceStrip::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    placeFault();
}

bool VoiceStrip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            placeFault();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The fault line lies over the row's top edge, outside the strip, so it
// floats in the window and follows the strip wherever the layout moves it.
void VoiceStrip::watchAncestors() {
    for (auto& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
        if (w->isWindow()) break;
    }
}

void VoiceStrip::placeFault() {
    QWidget* host = window();
    const bool show = !fault_.isEmpty() && isVisible() && host != this;
    if (!show) {
        if (faultLabel_) {
            faultLabel_->setText(fault_);
            faultLabel_->hide();
        }
        return;
    }
    if (!faultLabel_) {
        faultLabel_ = new QLabel(host);
        faultLabel_->setObjectName(QStringLiteral("tavik.composer.voiceFault"));
        faultLabel_->setFont(OS::tavikText(11));
        faultLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (faultLabel_->parentWidget() != host) {
        faultLabel_->setParent(host);
    }
    QPalette pal = faultLabel_->palette();
    pal.setColor(QPalette::WindowText, StageColor::of(StageTone::warn, this));
    faultLabel_->setPalette(pal);
    faultLabel_->setText(fault_);
    faultLabel_->adjustSize();
    const QPoint at = mapTo(host, QPoint(0, 0));
    faultLabel_->move(at.x() + int(kStripDotLead), at.y() - int(kFaultRise));
    faultLabel_->show();
    faultLabel_->raise();
}

}  // namespace tavik
