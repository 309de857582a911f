#include "ui/design/motion_ui.h"

#include "core/util/locked.h"
#include "ui/design/animated_value.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavik {

namespace {
constexpr double kUIStiffness = 380;
constexpr double kUIDamping = 30;
}  // namespace

double MotionUI::response(double stiffness) { return 2 * std::numbers::pi / std::sqrt(stiffness); }

double MotionUI::fraction(double stiffness, double damping) { return damping / (2 * std::sqrt(stiffness)); }

const MotionCurve& MotionUI::spring() {
    static const MotionCurve curve =
        MotionCurve::springOf(MotionUI::response(kUIStiffness), MotionUI::fraction(kUIStiffness, kUIDamping));
    return curve;
}

// --- SpringAnimation ---

SpringAnimation::SpringAnimation(double stiffness, double damping, QObject* parent)
    : QVariantAnimation(parent),
      stiffness_(stiffness),
      damping_(damping),
      spring_{MotionUI::response(stiffness), MotionUI::fraction(stiffness, damping)},
      settle_(spring_.settleTime()) {
    setEasingCurve(QEasingCurve::Linear);
    setDuration(std::max(1, static_cast<int>(std::ceil(settle_ * 1000))));
}

SpringAnimation* SpringAnimation::make(const QVariant& from, const QVariant& to, double stiffness, double damping,
                                       QObject* parent) {
    auto* animation = new SpringAnimation(stiffness, damping, parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

double SpringAnimation::springProgress(double seconds) const { return spring_.value(seconds); }

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
    // The animation's own clock runs linearly; the spring maps elapsed time
    // to how far along the value is (past 1 while it overshoots). A duration
    // cut short by the caller ends on the end value.
    if (progress >= 1) return to;
    const double seconds = progress * duration() / 1000.0;
    return QVariantAnimation::interpolated(from, to, springProgress(seconds));
}

// --- Emerge ---

double EmergeTransform::clampedProgress() const {
    if (std::isnan(progress)) return 0;
    return std::clamp(progress, 0.0, 1.0);
}

QRectF EmergeTransform::mapped(const QRectF& rect) const {
    const double sx = scaleX(), sy = scaleY();
    const QPointF a(rect.left() + anchor.x() * rect.width(), rect.top() + anchor.y() * rect.height());
    return QRectF(a.x() + (rect.left() - a.x()) * sx, a.y() + (rect.top() - a.y()) * sy, rect.width() * sx,
                  rect.height() * sy);
}

void EmergeTransform::paint(QPainter& painter, const QPixmap& picture, const QRectF& rect) const {
    const double alpha = opacity();
    if (alpha <= 0 || picture.isNull()) return;
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(mapped(rect), picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.restore();
}

EmergeOverlay::EmergeOverlay(QWidget* content, const EmergeTransform& from, QWidget* parent)
    : QWidget(parent), transform_(from) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (content) {
        setGeometry(content->geometry());
        picture_ = content->grab();
    }
}

void EmergeOverlay::setProgress(double progress) {
    transform_.progress = progress;
    update();
}

void EmergeOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    transform_.paint(painter, picture_, QRectF(rect()));
}

EmergeOverlay* emerge(QWidget* content, QPointF anchor, double fromX, double fromY, bool inserting,
                      const MotionCurve& curve) {
    if (!content) return nullptr;
    QWidget* parent = content->parentWidget();
    if (!parent || (curve.instant() && curve.delay <= 0)) {
        content->setVisible(inserting);
        return nullptr;
    }
    const double start = inserting ? 0 : 1, end = inserting ? 1 : 0;
    auto* overlay = new EmergeOverlay(content, EmergeTransform{start, anchor, fromX, fromY}, parent);
    content->hide();
    overlay->show();
    overlay->raise();
    auto* value = new AnimatedValue(start, overlay);
    QPointer<QWidget> target(content);
    QObject::connect(value, &AnimatedValue::changed, overlay, [overlay](double p) { overlay->setProgress(p); });
    QObject::connect(value, &AnimatedValue::finished, overlay, [overlay, target, inserting] {
        if (target && inserting) target->show();
        emit overlay->done();
        overlay->hide();
        overlay->deleteLater();
    });
    value->set(end, curve);
    return overlay;
}

// --- Frame reports and click claims ---

FrameReporter* FrameReporter::attach(QWidget* widget, std::function<void(const QRectF&)> report,
                                     std::function<void()> gone) {
    if (!widget) return nullptr;
    return new FrameReporter(widget, std::move(report), std::move(gone));
}

FrameReporter::FrameReporter(QWidget* widget, std::function<void(const QRectF&)> report, std::function<void()> gone)
    : QObject(widget), widget_(widget), report_(std::move(report)), gone_(std::move(gone)) {
    watchChain();
    measure();
}

FrameReporter::~FrameReporter() { leave(); }

void FrameReporter::watchChain() {
    // The widget for showing, hiding and its own moves; every parent below
    // the window for moves that carry it along.
    for (QWidget* w = widget_; w && !w->isWindow(); w = w->parentWidget()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    if (widget_ && widget_->isWindow()) widget_->installEventFilter(this);
}

void FrameReporter::measure() {
    if (!widget_ || !widget_->isVisible()) return;
    const QPoint origin = widget_->mapTo(widget_->window(), QPoint(0, 0));
    const QRectF frame(QPointF(origin), QSizeF(widget_->size()));
    if (shown_ && frame == last_) return;
    shown_ = true;
    last_ = frame;
    if (report_) report_(frame);
}

void FrameReporter::leave() {
    if (!shown_) return;
    shown_ = false;
    if (gone_) gone_();
}

bool FrameReporter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            measure();
            break;
        case QEvent::Hide:
            if (watched == widget_) leave();
            break;
        case QEvent::ParentChange:
            watchChain();
            measure();
            break;
        default:
            break;
    }
    return false;
}

namespace {
Locked<ClickClaims>& claimHooks() {
    static Locked<ClickClaims> hooks;
    return hooks;
}
}  // namespace

void ClickClaims::install(ClickClaims hooks) { claimHooks().set(std::move(hooks)); }

void ClickClaims::uninstall() { install({}); }

FrameReporter* claimsClicks(QWidget* widget, const std::string& key) {
    return FrameReporter::attach(
        widget,
        [key](const QRectF& frame) {
            const auto claim = claimHooks().mutate([](ClickClaims& h) { return h.claim; });
            if (claim) claim(key, frame);
        },
        [key] {
            const auto unclaim = claimHooks().mutate([](ClickClaims& h) { return h.unclaim; });
            if (unclaim) unclaim(key);
        });
}

}  // namespace tavik
