#include "ui/messaging/follow_up_badge.h"

#include "core/messaging/window_clock.h"
#include "core/platform/time_format.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/window_clock_driver.h"

#include <QPainter>

#include <algorithm>

namespace tavik {

FollowUpBadge::FollowUpBadge(double at, std::optional<std::string> reason, const Observed<double>& now,
                             const TimeFormat& format, QWidget* parent)
    : QWidget(parent), at_(at), reason_(std::move(reason)), format_(format) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh(now.get());
    ticking_ = now.observe([this](const double& t) { refresh(t); });
}

FollowUpBadge::FollowUpBadge(double at, std::optional<std::string> reason, QWidget* parent)
    : FollowUpBadge(at, std::move(reason), WindowClock::shared().now(), TimeFormat::shared(), parent) {
    WindowClockDriver::start();
}

QSize FollowUpBadge::sizeHint() const { return {static_cast<int>(kSide), static_cast<int>(kSide)}; }

QColor FollowUpBadge::amber(Appearance appearance) {
    return appearance == Appearance::aqua ? QColor::fromRgbF(0.61f, 0.34f, 0.04f)
                                          : QColor::fromRgbF(1.0f, 0.76f, 0.34f);
}

void FollowUpBadge::paint(QPainter& p, const QRectF& rect, const FollowUpBadgeState& state, Appearance appearance) {
    const double side = std::min(rect.width(), rect.height());
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QColor glyph;
    QColor fill;
    if (state.amber()) {
        glyph = amber(appearance);
        fill = glyph;
        fill.setAlphaF(0.14f);
    } else {
        glyph = OS::dim().resolve(appearance);
        fill = OS::field().resolve(appearance);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    p.restore();
    SymbolView::paint(p, QString::fromStdString(state.glyph), kGlyphPoints, glyph, circle);
}

void FollowUpBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), state_, DesignEnvironment::appearance(this));
}

void FollowUpBadge::refresh(double now) {
    auto next = FollowUpBadgeState::at(at_, now, reason_, format_);
    if (next == state_ && !toolTip().isEmpty()) return;
    state_ = std::move(next);
    const QString tip = QString::fromStdString(state_.tooltip);
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

}  // namespace tavik
