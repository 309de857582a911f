// The reply-window ring: what it draws at each share of the day, its size and
// look in both appearances, and that every ring and phrase of a conversation
// moves on the one shared clock's tick.
#include "ui/messaging/window_ring.h"

#include "core/messaging/window_clock.h"
#include "core/util/clock.h"
#include "look_frame.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/messaging/window_clock_driver.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace tavik {
namespace {

constexpr double kRingNow = 1'700'000'000;

// The shared clock on a manual clock for one test.
class WindowRingTest : public ::testing::Test {
protected:
    void SetUp() override { WindowClock::shared().useClock(&clock_); }
    void TearDown() override { WindowClock::shared().useClock(nullptr); }

    ManualClock clock_{kRingNow};
};

// The static painter into a transparent picture `scale` device pixels per
// point, the ring round a circle of `size` in the middle.
QImage paintedRing(double left, double size, std::optional<double> lineWidth, bool light, double scale = 1) {
    const int side = static_cast<int>(std::ceil((size + 12) * scale));
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    WindowRing::paint(p, QPointF(side / scale / 2, side / scale / 2), size, 0.5, MessagingWindow{kRingNow + left},
                      kRingNow, lineWidth, light);
    p.end();
    return image;
}

// Opaque pixels in the column through the centre, below it: the stroke's
// thickness at 6 o'clock in device pixels.
int strokePixelsAtSixOClock(const QImage& image) {
    int n = 0;
    for (int y = image.height() / 2; y < image.height(); ++y) {
        if (image.pixelColor(image.width() / 2, y).alpha() > 20) ++n;
    }
    return n;
}

TEST_F(WindowRingTest, FullAndPartialRingsAndNothingOnceClosed) {
    // Six hours left: the arc covers 12 to 3 o'clock, the bottom is only track.
    struct RingCase {
        double left;
        bool greenAtSix;
    };
    for (const RingCase& c : {RingCase{100'000, true}, RingCase{86'400, true}, RingCase{21'600, false}}) {
        SCOPED_TRACE(c.left);
        WindowRing ring(MessagingWindow{kRingNow + c.left}, 36);
        EXPECT_TRUE(ring.showing());
        const QImage shot = test::saveShot(&ring, QString("window-ring-%1s").arg(c.left));
        const double centre = shot.width() / 2.0;
        const double radius = 18 + 0.5 + 2.4 / 2;
        const QColor top = shot.pixelColor(int(centre), int(centre - radius));
        const QColor bottom = shot.pixelColor(int(centre), int(centre + radius));
        EXPECT_LT(top.red(), 110) << "the arc starts at 12 o'clock";
        EXPECT_GT(top.green(), 180);
        if (c.greenAtSix) {
            EXPECT_LT(bottom.red(), 110);
        } else {
            // The track alone: #34D385 at 0.3 over white.
            EXPECT_NEAR(bottom.red(), 194, 25);
            EXPECT_GT(bottom.green(), 225);
        }
    }
    for (double left : {0.0, -60.0}) {
        WindowRing closed(MessagingWindow{kRingNow + left}, 36);
        EXPECT_FALSE(closed.showing());
        EXPECT_EQ(closed.sizeHint(), QSize(0, 0));
        EXPECT_EQ(closed.size(), QSize(0, 0));
        EXPECT_EQ(closed.toolTip(), "The 24-hour reply window has closed");
        const QImage painted = paintedRing(left, 36, std::nullopt, true);
        EXPECT_EQ(painted, [&] {
            QImage blank(painted.size(), painted.format());
            blank.fill(Qt::transparent);
            return blank;
        }()) << "nothing is drawn once closed";
    }
}

TEST_F(WindowRingTest, LookSetsTrackOpacityAndDefaultWidthAGivenWidthHoldsInBoth) {
    struct LookCase {
        bool light;
        double trackAlpha, width;
    };
    for (const LookCase& look : {LookCase{true, 0.3, 2.4}, LookCase{false, 0.18, 2.0}}) {
        SCOPED_TRACE(look.light);
        EXPECT_NEAR(WindowTone::track(look.light).alphaF(), look.trackAlpha, 0.002);
        EXPECT_EQ(WindowTone::track(look.light).rgb(), WindowTone::current().rgb());
        EXPECT_EQ(WindowTone::width(look.light), look.width);
        EXPECT_DOUBLE_EQ(WindowRing::side(36, std::nullopt, 0.5, look.light), 37 + look.width);
        EXPECT_DOUBLE_EQ(WindowRing::side(36, 3.0, 0.5, look.light), 40);
        EXPECT_DOUBLE_EQ(WindowRing::side(20, 1.0, 2, look.light), 25);

        // A quarter left: the track alone at 6 o'clock shows its opacity;
        // at ten device pixels a point, its thickness shows the width.
        const QImage quarter = paintedRing(21'600, 36, std::nullopt, look.light, 10);
        const QColor track =
            quarter.pixelColor(quarter.width() / 2, quarter.height() / 2 + int(10 * (18.5 + look.width / 2)));
        EXPECT_NEAR(track.alphaF(), look.trackAlpha, 0.02);
        EXPECT_NEAR(strokePixelsAtSixOClock(quarter), 10 * look.width, 2);
        const QImage given = paintedRing(21'600, 36, 4.0, look.light, 10);
        EXPECT_NEAR(strokePixelsAtSixOClock(given), 40, 2);

        // The widget takes the width of its place's look, or the one given.
        QWidget host;
        DesignEnvironment::setAppearance(&host, look.light ? Appearance::aqua : Appearance::darkAqua);
        auto* byLook = new WindowRing(MessagingWindow{kRingNow + 3'600}, 36, std::nullopt, 0.5, &host);
        auto* fixed = new WindowRing(MessagingWindow{kRingNow + 3'600}, 36, 3.0, 0.5, &host);
        EXPECT_EQ(byLook->sizeHint().width(), int(std::ceil(37 + 2 * look.width)));
        EXPECT_EQ(fixed->sizeHint(), QSize(43, 43));
        EXPECT_TRUE(byLook->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(WindowRingTest, RingsAndPhraseOfOneConversationMoveOnTheSameTick) {
    test::AnimationClockKeeper keeper;
    EXPECT_TRUE(WindowClockDriver::running()) << "the first ring starts the clock's timer";
    // Two hours and a quarter minute left.
    const MessagingWindow window{kRingNow + 7'215};
    WindowRing large(window, 36);
    WindowRing small(window, 16, 1.5, 1);
    EXPECT_TRUE(WindowClockDriver::running());
    QString phrase;
    const auto phraseLine = WindowClock::shared().now().observe(
        [&](const double& now) { phrase = QString::fromStdString(window.phrase(now)); });
    EXPECT_EQ(large.toolTip(), "2h left to reply");

    clock_.advance(20);
    EXPECT_EQ(large.toolTip(), "2h left to reply") << "nothing moves between ticks";
    WindowClock::shared().tick();
    for (const WindowRing* ring : {&large, &small}) EXPECT_EQ(ring->toolTip(), "1h left to reply");
    EXPECT_EQ(phrase, "1h left to reply");

    // The arcs glide to the new share together, linearly over 0.35 s.
    const double from = 7'215.0 / 86'400;
    const double to = 7'195.0 / 86'400;
    test::advanceAnimations(175);
    EXPECT_NEAR(large.shownFraction(), (from + to) / 2, 0.1 * (from - to));
    EXPECT_DOUBLE_EQ(large.shownFraction(), small.shownFraction());
    test::advanceAnimations(250);
    EXPECT_DOUBLE_EQ(large.shownFraction(), to);

    // A window that ends between ticks keeps its ring until the next one.
    clock_.advance(7'200);
    EXPECT_TRUE(large.showing());
    WindowClock::shared().tick();
    for (const WindowRing* ring : {&large, &small}) {
        EXPECT_FALSE(ring->showing());
        EXPECT_EQ(ring->size(), QSize(0, 0));
        EXPECT_EQ(ring->toolTip(), "The 24-hour reply window has closed");
    }
    EXPECT_EQ(phrase, "The 24-hour reply window has closed");
}

TEST_F(WindowRingTest, ShotsInBothLooks) {
    for (Appearance appearance : {Appearance::aqua, Appearance::darkAqua}) {
        auto frame = test::lookFrame(appearance);
        auto* layout = frame->layout();
        for (double left : {100'000.0, 54'000.0, 21'600.0, 1'800.0}) {
            layout->addWidget(new WindowRing(MessagingWindow{kRingNow + left}, 36, std::nullopt, 0.5, frame.get()));
        }
        const QString name = QString("window-ring-%1").arg(test::lookName(appearance));
        for (double scale : {1.0, 2.0}) EXPECT_FALSE(test::saveShot(frame.get(), name, scale).isNull());
    }
}

}  // namespace
}  // namespace tavik
