#pragma once
// The small bell chip of a conversation's follow-up: scheduled, due now or
// overdue against a ticking clock's `now` (the window's 30-second clock).
// The inbox row's painter draws the same chip with `paint`.
#include "core/messaging/follow_up_badge_state.h"
#include "core/util/observed.h"
#include "core/util/subscription.h"
#include "ui/design/dynamic_color.h"

#include <QWidget>

#include <optional>
#include <string>

namespace tavik {

class TimeFormat;

class FollowUpBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSide = 18;
    static constexpr double kGlyphPoints = 10;

    FollowUpBadge(double at, std::optional<std::string> reason, const Observed<double>& now, const TimeFormat& format,
                  QWidget* parent = nullptr);
    // On the reply-window clock every countdown shares, in the user's format.
    FollowUpBadge(double at, std::optional<std::string> reason, QWidget* parent = nullptr);

    const FollowUpBadgeState& state() const { return state_; }
    QSize sizeHint() const override;

    // Amber in the light look and in the dark one.
    static QColor amber(Appearance appearance);
    // The chip in `rect` (its circle fills the rect's centred square).
    static void paint(QPainter& p, const QRectF& rect, const FollowUpBadgeState& state, Appearance appearance);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh(double now);

    double at_;
    std::optional<std::string> reason_;
    const TimeFormat& format_;
    FollowUpBadgeState state_;
    Subscription ticking_;
};

}  // namespace tavik
