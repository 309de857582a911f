#include "ui/messaging/window_ring.h"

#include "core/messaging/window_clock.h"
#include "ui/design/animated_value.h"
#include "ui/design/design_environment.h"
#include "ui/messaging/window_clock_driver.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavik {

namespace {

// Track and arc for a share `t` of the window, the stroke centred on the
// circle of diameter size + 2 gap + width.
void paintRingShare(QPainter& p, QPointF centre, double size, double gap, double t, double width, bool light) {
    const double radius = size / 2 + gap + width / 2;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen track(WindowTone::track(light), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    track.setMiterLimit(10);
    p.setPen(track);
    p.drawEllipse(circle);
    if (t > 0) {
        QPen arc(WindowTone::current(), width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        arc.setMiterLimit(10);
        p.setPen(arc);
        // From 12 o'clock, clockwise (negative angles run clockwise on screen).
        QPainterPath path;
        path.arcMoveTo(circle, 90);
        path.arcTo(circle, 90, -360 * std::min(t, 1.0));
        p.drawPath(path);
    }
    p.restore();
}

double ringStroke(std::optional<double> lineWidth, bool light) {
    return lineWidth ? *lineWidth : WindowTone::width(light);
}

}  // namespace

QColor WindowTone::current() {
    static const QColor kCurrent(52, 211, 133);
    return kCurrent;
}

QColor WindowTone::track(bool light) {
    QColor c = current();
    c.setAlphaF(light ? 0.3f : 0.18f);
    return c;
}

double WindowTone::width(bool light) { return light ? 2.4 : 2.0; }

WindowRing::WindowRing(MessagingWindow window, double size, std::optional<double> lineWidth, double gap,
                       QWidget* parent)
    : QWidget(parent),
      window_(window),
      size_(size),
      lineWidth_(lineWidth),
      gap_(gap),
      fraction_(new AnimatedValue(0, this)) {
    WindowClockDriver::start();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto& now = WindowClock::shared().now();
    refresh(now.get(), false);
    fitSize();
    ticking_ = now.observe([this](const double& t) { refresh(t, true); });
}

void WindowRing::setWindow(MessagingWindow window) {
    if (window == window_) return;
    window_ = window;
    refresh(WindowClock::shared().now().get(), true);
}

double WindowRing::shownFraction() const { return fraction_->value(); }

double WindowRing::side(double size, std::optional<double> lineWidth, double gap, bool light) {
    return size + 2 * gap + ringStroke(lineWidth, light);
}

double WindowRing::extent(double size, std::optional<double> lineWidth, double gap, bool light) {
    return side(size, lineWidth, gap, light) + ringStroke(lineWidth, light);
}

void WindowRing::paint(QPainter& p, QPointF centre, double size, double gap, const MessagingWindow& window, double now,
                       std::optional<double> lineWidth, bool light) {
    if (!window.isOpen(now)) return;
    paintRingShare(p, centre, size, gap, window.fraction(now), ringStroke(lineWidth, light), light);
}

QSize WindowRing::sizeHint() const {
    if (!showing_) return {0, 0};
    const int s = static_cast<int>(std::ceil(extent(size_, lineWidth_, gap_, light())));
    return {s, s};
}

void WindowRing::paintEvent(QPaintEvent*) {
    if (!showing_) return;
    QPainter p(this);
    const bool isLight = light();
    paintRingShare(p, QRectF(rect()).center(), size_, gap_, fraction_->value(), ringStroke(lineWidth_, isLight),
                   isLight);
}

bool WindowRing::event(QEvent* e) {
    // The default stroke width follows the look, and with it the size.
    const auto type = e->type();
    if (type == DesignEnvironment::changedEvent() || type == QEvent::ParentChange || type == QEvent::Polish) fitSize();
    return QWidget::event(e);
}

void WindowRing::refresh(double now, bool glide) {
    const bool open = window_.isOpen(now);
    const double t = window_.fraction(now);
    if (open && showing_ && glide) {
        fraction_->set(t, MotionCurve::linear(kGlideSeconds));
    } else {
        fraction_->jump(t);
    }
    const QString tip = QString::fromStdString(window_.phrase(now));
    setToolTip(tip);
    setAccessibleName(tip);
    if (open != showing_) {
        showing_ = open;
        fitSize();
    }
    update();
}

void WindowRing::fitSize() {
    const QSize s = sizeHint();
    if (s != size()) setFixedSize(s);
    updateGeometry();
}

bool WindowRing::light() const { return DesignEnvironment::appearance(this) == Appearance::aqua; }

}  // namespace tavik
