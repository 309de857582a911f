#include "ui/design/display_font.h"
#include "ui/design/number_text.h"
#include "ui/design/os.h"
#include "core/util/urgency.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

struct Rgba {
    int r, g, b;
    double a;
};

void expectColor(const QColor& c, Rgba want, const char* what) {
    EXPECT_EQ(c.red(), want.r) << what;
    EXPECT_EQ(c.green(), want.g) << what;
    EXPECT_EQ(c.blue(), want.b) << what;
    EXPECT_NEAR(c.alphaF(), want.a, 0.004) << what;
}

// WCAG 2 contrast ratio between two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(Tokens, TextKeepsItsContrastOnEverySurfaceInBothAppearances) {
    for (Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        SCOPED_TRACE(look == Appearance::aqua ? "light" : "dark");
        const QColor text = OS::text().resolve(look), dim = OS::dim().resolve(look);
        for (const DynamicColor& surface : {OS::paper(), OS::floor(), OS::card(), OS::hoverFill(), OS::pane()}) {
            EXPECT_GE(contrast(text, surface.resolve(look)), 7.0);  // body text: AAA
            EXPECT_GE(contrast(dim, surface.resolve(look)), 4.5);   // secondary text: AA
        }
        // Faint text is a hint: it never reads as strongly as dim text.
        const QColor paper = OS::paper().resolve(look);
        EXPECT_LT(contrast(OS::faint().resolve(look), paper), contrast(dim, paper));
    }
    // The two appearances swap which side is light.
    EXPECT_LT(OS::text().resolve(Appearance::aqua).lightness(), OS::paper().resolve(Appearance::aqua).lightness());
    EXPECT_GT(OS::text().resolve(Appearance::darkAqua).lightness(),
              OS::paper().resolve(Appearance::darkAqua).lightness());
    // An appearance that is neither light nor dark draws the dark value.
    EXPECT_EQ(OS::text().resolve(Appearance::unmatched), OS::text().resolve(Appearance::darkAqua));
    EXPECT_EQ(OS::well().resolve(Appearance::unmatched), OS::well().resolve(Appearance::darkAqua));
}

TEST(Tokens, AccentStepsLiftsAndFixedColours) {
    struct Case {
        int step;
        Rgba rgb;
    };
    const Case steps[] = {{0, {160, 163, 170, 0.5}}, {1, {96, 99, 106, 0.5}}, {2, {30, 31, 34, 0.5}},
                          {3, {14, 15, 17, 0.5}},    {4, {176, 76, 66, 0.5}}, {5, {120, 123, 130, 0.5}},
                          {6, {48, 50, 54, 0.5}},    {42, {48, 50, 54, 0.5}}, {-1, {48, 50, 54, 0.5}}};
    for (const auto& s : steps) expectColor(OS::tint(s.step, 0.5), s.rgb, "tint");

    expectColor(OS::accent(), {30, 31, 34, 1}, "accent");
    expectColor(OS::accentDim(), {96, 99, 106, 1}, "accentDim");
    expectColor(OS::accentBright(), {14, 15, 17, 1}, "accentBright");
    expectColor(OS::hover(), {0, 0, 0, 0.0248}, "hover");
    expectColor(OS::hairline(), {0, 0, 0, 0.0341}, "hairline");
    expectColor(OS::lift(1), {0, 0, 0, 0.62}, "lift");
    expectColor(OS::pearl(), {242, 242, 247, 1}, "pearl");
    expectColor(OS::caret(), {84, 97, 116, 1}, "caret");
    expectColor(OS::inputText(), {0, 0, 0, 0.88}, "inputText");
    expectColor(OS::night(), {24, 24, 28, 1}, "night");
    expectColor(OS::onNightText(), {255, 255, 255, 0.92}, "onNightText");
    expectColor(OS::onNightDim(), {255, 255, 255, 0.62}, "onNightDim");
    expectColor(OS::onNightFill(), {255, 255, 255, 0.10}, "onNightFill");
    expectColor(OS::onNightRule(), {255, 255, 255, 0.07}, "onNightRule");
    EXPECT_NEAR(OS::violet().redF(), 0.55, 0.003);
    EXPECT_NEAR(OS::amber().greenF(), 0.55, 0.003);
    EXPECT_NEAR(OS::blue().blueF(), 0.95, 0.003);
    EXPECT_NEAR(OS::green().greenF(), 0.70, 0.003);
    EXPECT_NEAR(OS::chartBlue().greenF(), 0.50, 0.003);
    EXPECT_NEAR(OS::chartSky().redF(), 0.35, 0.003);
    EXPECT_TRUE(OS::isLight());
}

TEST(Tokens, UrgencyOrderAndReasons) {
    EXPECT_FALSE(Urgency::fromRaw(4));
    EXPECT_FALSE(Urgency::fromRaw(-1));
    ASSERT_TRUE(Urgency::fromRaw(2));
    EXPECT_EQ(Urgency::fromRaw(2)->value(), Urgency::closing);
    EXPECT_LT(Urgency(Urgency::due), Urgency(Urgency::closing));
    EXPECT_LT(Urgency(Urgency::resting), Urgency(Urgency::expiring));
    EXPECT_FALSE(Urgency(Urgency::resting).reason());
    EXPECT_EQ(*Urgency(Urgency::due).reason(), "past its stage SLA");
    EXPECT_EQ(*Urgency(Urgency::closing).reason(), "window closes in under 4 hours");
    EXPECT_EQ(*Urgency(Urgency::expiring).reason(), "window closes within the hour");
    EXPECT_FALSE(Urgency(Urgency::expiring).elevation());
}

TEST(Fonts, DisplayNamesByWeight) {
    struct Case {
        QFont::Weight weight;
        const char* name;
    };
    const Case cases[] = {
        {QFont::Thin, "Satoshi-Regular"},   {QFont::ExtraLight, "Satoshi-Regular"}, {QFont::Light, "Satoshi-Regular"},
        {QFont::Normal, "Satoshi-Regular"}, {QFont::Medium, "Satoshi-Medium"},      {QFont::DemiBold, "Satoshi-Bold"},
        {QFont::Bold, "Satoshi-Bold"},      {QFont::ExtraBold, "Satoshi-Bold"},     {QFont::Black, "Satoshi-Bold"}};
    for (const auto& c : cases) EXPECT_EQ(DisplayFont::name(c.weight).toStdString(), c.name);
}

TEST(Fonts, StandInsAreRegisteredFromResourcesAndResolve) {
    DisplayFont::registerFonts();  // a second call is harmless
    EXPECT_TRUE(QFontDatabase::families().contains("Manrope"));
    EXPECT_TRUE(QFontDatabase::families().contains("Inter"));
    EXPECT_EQ(QFontInfo(OS::titleFont()).family(), "Manrope");
    EXPECT_EQ(QFontInfo(OS::bodyFont()).family(), "Inter");
    EXPECT_EQ(QFontInfo(OS::tavikDisplay(24, QFont::Medium)).weight(), QFont::Medium);
    EXPECT_EQ(QFontInfo(OS::tavikDisplay(24, QFont::DemiBold)).weight(), QFont::Bold);
    // Design points are logical pixels: a 14-point body font is 14 pixels.
    EXPECT_NEAR(QFontInfo(OS::bodyFont()).pixelSize(), 14, 0.5);
    // Qt matches whole pixel sizes at 1x: 11.5 points draw at the nearest one.
    EXPECT_NEAR(QFontInfo(OS::chipFont()).pixelSize(), 11.5, 0.5);
    EXPECT_EQ(QFontInfo(OS::chipFont()).weight(), QFont::DemiBold);
    EXPECT_EQ(QFontInfo(OS::headFont()).weight(), QFont::Medium);
    EXPECT_TRUE(QFontInfo(OS::tavikCode(12)).fixedPitch());
}

TEST(Fonts, CountDigitsShareOneWidth) {
    const QFont f = OS::countFont();
    const double ones = NumberText::width(f, "1111");
    for (const char* n : {"0000", "8888", "4711", "2024"}) EXPECT_DOUBLE_EQ(NumberText::width(f, n), ones) << n;
    EXPECT_DOUBLE_EQ(ones, 4 * NumberText::digitAdvance(f));
}

TEST(Tokens, MoneyAndStableHashThroughTheTokens) {
    EXPECT_EQ(OS::stableHash(QString()), 5381u);
    EXPECT_EQ(OS::stableHash(QString::fromUtf8("\xC3\xA9")), 5866513u);
    EXPECT_EQ(OS::stableHash("abcdefghijklmnopqrstuvwxyz"), 18111394293885285892ull);
}

}  // namespace
}  // namespace tavik
