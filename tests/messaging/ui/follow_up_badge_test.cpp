#include "ui/messaging/follow_up_badge.h"

#include "core/messaging/window_clock.h"
#include "core/platform/time_format.h"
#include "core/util/clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QImage>

#include <cstdlib>
#include <memory>

namespace tavik {
namespace {

constexpr double kDue = 1'700'000'000;

// The colour at the badge's centre ring (left of the glyph), at device pixels.
QColor ringColour(const QImage& shot, double scale) {
    return shot.pixelColor(static_cast<int>(3 * scale), static_cast<int>(9 * scale));
}

TEST(FollowUpBadgeWidget, FollowsTheTickingClockAndDrawsEachState) {
    ManualClock formatClock(kDue);
    TimeFormat format("UTC", "en_US", formatClock);
    Observed<double> now(kDue - 60);
    FollowUpBadge badge(kDue, std::nullopt, now, format);
    EXPECT_EQ(badge.state().state, FollowUpBadgeState::State::scheduled);
    EXPECT_EQ(badge.toolTip().toStdString(), "Follow-up scheduled: " + format.dateTime(kDue) + ".");
    EXPECT_EQ(badge.accessibleName(), badge.toolTip());
    EXPECT_EQ(badge.sizeHint(), QSize(18, 18));

    struct Look {
        double now;
        FollowUpBadgeState::State state;
        const char* name;
    };
    const Look looks[] = {{kDue - 60, FollowUpBadgeState::State::scheduled, "scheduled"},
                          {kDue + 30, FollowUpBadgeState::State::dueNow, "due-now"},
                          {kDue + 900, FollowUpBadgeState::State::overdue, "overdue"}};
    for (const auto& look : looks) {
        now.set(look.now);
        EXPECT_EQ(badge.state().state, look.state) << look.name;
        for (Appearance appearance : {Appearance::aqua, Appearance::darkAqua}) {
            auto frame = std::make_unique<QWidget>();
            DesignEnvironment::setAppearance(frame.get(), appearance);
            frame->setAutoFillBackground(true);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::Window, appearance == Appearance::aqua ? Qt::white : QColor(28, 28, 30));
            frame->setPalette(palette);
            auto* layout = new QHBoxLayout(frame.get());
            layout->setContentsMargins(6, 6, 6, 6);
            auto* shown = new FollowUpBadge(kDue, std::nullopt, now, format, frame.get());
            layout->addWidget(shown);
            const QString name =
                QString("follow-up-badge-%1-%2").arg(look.name, appearance == Appearance::aqua ? "light" : "dark");
            for (double scale : {1.0, 2.0}) {
                const QImage shot = test::saveShot(frame.get(), name, scale);
                ASSERT_FALSE(shot.isNull());
                QImage badgeOnly = shot.copy(QRect(QPoint(6, 6) * scale, QSize(18, 18) * scale));
                const QColor ring = ringColour(badgeOnly, scale);
                if (look.state == FollowUpBadgeState::State::scheduled) {
                    // The neutral field fill.
                    EXPECT_LE(std::abs(ring.red() - ring.blue()), 10) << name.toStdString();
                } else {
                    // Amber at 0.14 over the page: warmer than it is blue.
                    EXPECT_GE(ring.red() - ring.blue(), 14) << name.toStdString();
                }
            }
        }
    }
}

TEST(FollowUpBadgeWidget, AReasonIsTheWholeTooltip) {
    ManualClock formatClock(kDue);
    TimeFormat format("UTC", "en_US", formatClock);
    Observed<double> now(kDue);
    FollowUpBadge badge(kDue, std::string("Tavik: They are waiting.\n\u201Chow much?\u201D"), now, format);
    EXPECT_EQ(badge.toolTip().toStdString(), "Tavik: They are waiting.\n\u201Chow much?\u201D");
    EXPECT_EQ(FollowUpBadge::amber(Appearance::aqua), QColor::fromRgbF(0.61f, 0.34f, 0.04f));
    EXPECT_EQ(FollowUpBadge::amber(Appearance::darkAqua), QColor::fromRgbF(1.0f, 0.76f, 0.34f));
}

TEST(FollowUpBadgeWidget, TicksWithTheSharedReplyWindowClock) {
    ManualClock clock(kDue - 60);
    WindowClock::shared().useClock(&clock);
    FollowUpBadge badge(kDue, std::nullopt);
    EXPECT_EQ(badge.state().state, FollowUpBadgeState::State::scheduled);
    clock.advance(90);
    WindowClock::shared().tick();
    EXPECT_EQ(badge.state().state, FollowUpBadgeState::State::dueNow);
    WindowClock::shared().useClock(nullptr);
}

}  // namespace
}  // namespace tavik
