#include "ui/design/appearance.h"
#include "ui/design/appearance_toggle.h"
#include "ui/design/field_feedback.h"
#include "ui/design/mark_art.h"
#include "ui/design/scrims.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik {

struct OSAppearanceTestAccess {
    static void arm(OSAppearance& a) {
        a.dissolveArmed_ = true;
        a.flipping_ = true;
        a.ghost_ = QImage(4, 4, QImage::Format_ARGB32);
        a.ghostOpacity_ = 1;
    }
    static void begin(OSAppearance& a) { a.beginDissolve(); }
};

namespace {

TEST(Scrims, HeaderMask) {
    struct Case {
        double y, header, ramp;
        bool cut;
        double alpha;
    };
    const Case cases[] = {{10, 50, 44, true, 0}, {50, 50, 44, true, 0},  {72, 50, 44, true, 0.5},
                          {94, 50, 44, true, 1}, {300, 50, 44, true, 1}, {10, 50, 44, false, 1},
                          {51, 50, 0, true, 1},  {49, 50, 0, true, 0},   {0, 0, 44, true, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ScrimMask::header(c.y, c.header, c.ramp, c.cut), c.alpha) << c.y;
}

TEST(Scrims, EdgeMask) {
    EXPECT_DOUBLE_EQ(ScrimMask::edges(0, 200, 14, 40, 0.12), 0.12);
    EXPECT_DOUBLE_EQ(ScrimMask::edges(200, 200, 14, 40, 0.12), 0.12);
    EXPECT_DOUBLE_EQ(ScrimMask::edges(14, 200, 14, 40, 0.12), 1);
    EXPECT_DOUBLE_EQ(ScrimMask::edges(100, 200, 14, 40, 0.12), 1);
    EXPECT_NEAR(ScrimMask::edges(180, 200, 14, 40, 0.12), 0.12 + 0.88 * 0.5, 1e-12);
    for (double y : {0.0, 7.0, 100.0, 199.0}) EXPECT_DOUBLE_EQ(ScrimMask::edges(y, 200, 14, 40, 1), 1);
    EXPECT_DOUBLE_EQ(ScrimMask::edges(0, 200, 14, 40, 0), 0);
    // Fades that overlap meet: never above either of them.
    EXPECT_LE(ScrimMask::edges(30, 50, 40, 40, 0), 0.5);
}

TEST(Scrims, EffectMasksTheContentsOwnPixels) {
    QWidget host;
    auto* content = new QWidget(&host);
    content->setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::black);
    content->setPalette(pal);
    content->resize(100, 200);
    ScrimEffect::edgeScrims(content, 14, 40, 0);
    host.resize(100, 200);
    const QImage img = test::renderOn(&host, Qt::white);
    EXPECT_GT(qRed(img.pixel(50, 0)), 230);   // faded away at the edge: the background shows
    EXPECT_LT(qRed(img.pixel(50, 100)), 10);  // fully there in the middle
    EXPECT_GT(qRed(img.pixel(50, 199)), 230);
}

TEST(Appearance, StaysLightAndAtRest) {
    OSAppearance& a = OSAppearance::shared();
    EXPECT_TRUE(a.light());
    a.toggle();
    EXPECT_TRUE(a.light());
    EXPECT_DOUBLE_EQ(a.veil(), 0);
    EXPECT_EQ(a.veilColor(), QColor(Qt::black));
    EXPECT_FALSE(a.ghost());
    a.ghostDidAppear();  // not armed: nothing posted
    test::pump(20);
    EXPECT_FALSE(a.flipping());

    OSAppearanceToggle toggle;
    EXPECT_EQ(toggle.symbol(), "sun.max");
    EXPECT_EQ(toggle.toolTip(), "Switch to dark");
    EXPECT_EQ(toggle.accessibleName(), "Light appearance");
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(11, 11));
    EXPECT_EQ(toggle.symbol(), "sun.max");
    EXPECT_EQ(toggle.size(), QSize(22, 22));
    test::saveShot(&toggle, "appearance-toggle", 2);
}

TEST(Appearance, ArmedDissolveRunsOnceAndClearsTheSnapshot) {
    OSAppearance& a = OSAppearance::shared();
    OSAppearanceTestAccess::arm(a);
    a.ghostDidAppear();
    test::pump(10);
    EXPECT_FALSE(a.dissolveArmed());   // the first call disarmed it
    OSAppearanceTestAccess::begin(a);  // a second call does nothing
    test::pump(300);
    EXPECT_TRUE(a.ghost());  // still there mid-fade
    EXPECT_LT(a.ghostOpacity(), 1);
    test::pump(320);
    EXPECT_FALSE(a.ghost());  // cleared 0.54 s after the fade started
    EXPECT_FALSE(a.flipping());
    EXPECT_DOUBLE_EQ(a.ghostOpacity(), 0);
}

TEST(FieldFeedback, RingOnlyWhileFocusedAndEnabled) {
    QLineEdit field;
    field.setFrame(false);
    field.resize(200, 32);
    auto* ring = OSFieldFeedback::attach(&field);
    EXPECT_DOUBLE_EQ(ring->radius(), 11);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    EXPECT_DOUBLE_EQ(ring->ringOpacity(), 0.55);
    const QImage focused = test::renderOn(&field);
    EXPECT_LT(qRed(focused.pixel(100, 0)), 200);  // the ring sits inside the top edge
    field.setEnabled(false);
    EXPECT_DOUBLE_EQ(ring->ringOpacity(), 0);
    test::saveShot(&field, "field-ring-disabled", 1);
    field.setEnabled(true);
    field.setFocus();
    test::saveShot(&field, "field-ring", 2);
}

TEST(MarkArt, RendersPerScaleAndCaches) {
    MarkArt art;
    EXPECT_FALSE(art.image(true, 0, 2));
    EXPECT_EQ(art.cacheSize(), 0u);
    const auto at1 = art.image(false, 32, 1);
    const auto at2 = art.image(false, 32, 2);
    ASSERT_TRUE(at1 && at2);
    EXPECT_EQ(at1->size(), QSize(32, 32));
    EXPECT_EQ(at2->size(), QSize(64, 64));
    EXPECT_EQ(art.cacheSize(), 2u);
    art.image(false, 32, 2);
    EXPECT_EQ(art.cacheSize(), 2u);
    EXPECT_TRUE(art.image(true, 32, 2));
    EXPECT_TRUE(art.markImage());
    EXPECT_TRUE(art.markDark());
    const auto menu = art.menuBarImage();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->size(), QSize(22, 22));
}

TEST(MarkArt, FallbacksAndCentring) {
    // A night mark twice as wide as high; no day mark; a pill as the fallback.
    QImage wide(200, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::red);
    QImage pill(50, 50, QImage::Format_ARGB32_Premultiplied);
    pill.fill(Qt::blue);
    bool nightPresent = true;
    MarkArt art([&](const QString& name) -> std::optional<QImage> {
        if (name == "tavik-mark-night" && nightPresent) return wide;
        if (name == "chat-pill-mark") return pill;
        return std::nullopt;
    });
    const auto img = art.image(false, 40, 1);
    ASSERT_TRUE(img);
    const QImage px = img->toImage();
    EXPECT_EQ(px.pixelColor(20, 20), QColor(Qt::red));  // full width, half height, centred
    EXPECT_EQ(px.pixelColor(20, 5).alpha(), 0);         // a clear band above
    EXPECT_EQ(px.pixelColor(20, 35).alpha(), 0);        // and below
    EXPECT_FALSE(art.image(true, 40, 1));               // no mark for light backgrounds
    EXPECT_EQ(art.cacheSize(), 1u);
    EXPECT_FALSE(art.markDark());
    // The menu bar's picture is exactly 22 x 22 points, the wide mark fitted inside.
    const auto bar = art.menuBarImage(2);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->size(), QSize(44, 44));
    EXPECT_EQ(bar->deviceIndependentSize(), QSizeF(22, 22));
    EXPECT_EQ(bar->pixelColor(22, 22), QColor(Qt::red));
    EXPECT_EQ(bar->pixelColor(22, 4).alpha(), 0);

    nightPresent = false;
    MarkArt fallback([&](const QString& name) -> std::optional<QImage> {
        if (name == "chat-pill-mark") return pill;
        return std::nullopt;
    });
    const auto f = fallback.image(false, 20, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->toImage().pixelColor(10, 10), QColor(Qt::blue));
    ASSERT_TRUE(fallback.markImage());
    EXPECT_EQ(fallback.markImage()->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(fallback.menuBarImage());  // the menu bar never uses the fallback
}

}  // namespace
}  // namespace tavik
