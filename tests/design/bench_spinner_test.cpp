#include "ui/design/bench_spinner.h"

#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/os.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavik {
namespace {

constexpr double kSpinnerProbeScale = 8;

// The spinner drawn 8 times over on white.
QImage spinnerPicture(BenchSpinner& spinner) {
    QImage img(QSize(BenchSpinner::kSize, BenchSpinner::kSize) * int(kSpinnerProbeScale),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(kSpinnerProbeScale);
    img.fill(Qt::white);
    spinner.render(&img);
    return img;
}

// Whether the stroke covers the point of the circle `degrees` clockwise from three o'clock.
QRgb spinnerPixelAt(const QImage& img, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    const double r = (BenchSpinner::kSize / 2.0 - BenchSpinner::kLineWidth / 2) * kSpinnerProbeScale;
    const double c = BenchSpinner::kSize * kSpinnerProbeScale / 2;
    return img.pixel(int(c + r * std::cos(radians)), int(c + r * std::sin(radians)));
}
bool spinnerInkAt(const QImage& img, double degrees) { return qGray(spinnerPixelAt(img, degrees)) < 128; }

TEST(BenchSpinner, TurnsOnceShownAndItsArcNeverCloses) {
    test::AnimationClockKeeper keeper;
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* spinner = new BenchSpinner;
    layout->addWidget(spinner);
    layout->addWidget(new QLabel(QString::fromUtf8("Reading everything you have on them…")));
    EXPECT_EQ(spinner->sizeHint(), QSize(11, 11));

    test::advanceAnimations(300);
    EXPECT_FALSE(spinner->spinning()) << "still until it comes on screen";
    EXPECT_DOUBLE_EQ(spinner->angle(), 0);

    row.show();
    EXPECT_TRUE(spinner->spinning());
    test::saveShot(spinner, "bench_spinner", kSpinnerProbeScale);
    double last = spinner->angle();
    // A whole turn and a little more, in steps: it keeps moving clockwise at
    // an even pace, and the gap (the last 32 % of the circle) stays open.
    for (int step = 1; step <= 20; ++step) {
        test::advanceAnimations(50);
        const double angle = spinner->angle();
        const double moved = std::fmod(angle - last + 360, 360);
        EXPECT_NEAR(moved, 360.0 * 50 / 850, 1.0) << step;
        last = angle;
        const QImage img = spinnerPicture(*spinner);
        EXPECT_TRUE(spinnerInkAt(img, angle + 0.34 * 360)) << "the arc's middle, step " << step;
        EXPECT_FALSE(spinnerInkAt(img, angle + 0.84 * 360)) << "the gap's middle, step " << step;
    }
    // Its ink is the primary text colour.
    const QRgb ink = spinnerPixelAt(spinnerPicture(*spinner), spinner->angle() + 0.34 * 360);
    const QColor text = OS::text().light;
    EXPECT_NEAR(qRed(ink), text.red(), 6);
    EXPECT_NEAR(qBlue(ink), text.blue(), 6);

    row.hide();
    const double parked = spinner->angle();
    test::advanceAnimations(200);
    EXPECT_DOUBLE_EQ(spinner->angle(), parked) << "nothing moves off screen";
}

TEST(TavikTextFont, CaptionIsTheSystemFontAtTenSemibold) {
    EXPECT_EQ(OS::tavikText(10, QFont::DemiBold), DisplayFont::systemFont(10, QFont::DemiBold));
    EXPECT_EQ(OS::captionFont(), OS::tavikText(10, QFont::DemiBold));
    EXPECT_EQ(&OS::captionFont(), &OS::captionFont()) << "made once";
    const QFontInfo info(OS::captionFont());
    EXPECT_EQ(info.family(), DisplayFont::systemFamily());
    EXPECT_EQ(info.weight(), QFont::DemiBold);
}

TEST(OnboardingCharcoalFlag, FalseUnlessAContainerAboveSetsIt) {
    QWidget outside;
    QWidget container;
    auto* section = new QWidget(&container);
    auto* component = new QWidget(section);
    EXPECT_FALSE(DesignEnvironment::onboardingCharcoal(&outside));
    EXPECT_FALSE(DesignEnvironment::onboardingCharcoal(component));

    DesignEnvironment::setOnboardingCharcoal(&container, true);
    EXPECT_TRUE(DesignEnvironment::onboardingCharcoal(component));
    EXPECT_FALSE(DesignEnvironment::onboardingCharcoal(&outside));
    // A container inside may turn it off again for its own subtree.
    DesignEnvironment::setOnboardingCharcoal(section, false);
    EXPECT_FALSE(DesignEnvironment::onboardingCharcoal(component));
    EXPECT_TRUE(DesignEnvironment::onboardingCharcoal(&container));
    // Independent of the charcoal look of other surfaces.
    EXPECT_FALSE(DesignEnvironment::onCharcoal(component));
}

}  // namespace
}  // namespace tavik
