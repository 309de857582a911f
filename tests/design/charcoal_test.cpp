#include "ui/design/charcoal_palette.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/design_environment.h"
#include "ui/design/eyebrow.h"
#include "ui/design/os.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(Charcoal, PaletteValues) {
    EXPECT_EQ(CharcoalPalette::top(), QColor(30, 31, 34));
    EXPECT_EQ(CharcoalPalette::bottom(), QColor(10, 10, 11));
    EXPECT_EQ(CharcoalPalette::siteTop(), QColor(48, 50, 54));
    EXPECT_EQ(CharcoalPalette::siteBottom(), QColor(20, 21, 22));
    EXPECT_EQ(CharcoalPalette::siteGlow().alpha(), 112);
    EXPECT_NEAR(CharcoalPalette::glow().alphaF(), 0.38, 0.003);
    EXPECT_EQ(CharcoalPalette::ink(), QColor(250, 250, 252));
    EXPECT_EQ(CharcoalPalette::silver(), QColor(169, 174, 183));
    EXPECT_NEAR(CharcoalPalette::white14().alphaF(), 0.14, 0.003);
}

TEST(Charcoal, SurfaceFallsFromTopToBottomWithAGlowUpperLeft) {
    CharcoalSurface plain(false);
    plain.resize(200, 120);
    const QImage img = test::renderOn(&plain, Qt::magenta);
    // The bottom right lies past 0.78 of the fall: the second colour.
    const QColor bottom = img.pixelColor(198, 118);
    EXPECT_NEAR(bottom.red(), 10, 2);
    EXPECT_NEAR(bottom.blue(), 11, 2);
    // Where the slanted fall starts (0.29 of the width, top edge): the first
    // colour, a little lifted by the glow.
    const QColor top = img.pixelColor(58, 0);
    EXPECT_NEAR(top.red(), 33, 5);
    // The glow lifts the upper left above the plain fall.
    EXPECT_GT(img.pixelColor(30, 34).red(), img.pixelColor(170, 34).red());

    CharcoalSurface site(true);
    site.resize(200, 120);
    const QImage siteImg = test::renderOn(&site, Qt::magenta);
    EXPECT_NEAR(siteImg.pixelColor(198, 118).red(), 20, 2);
    EXPECT_GT(siteImg.pixelColor(58, 0).red(), top.red());  // only the colours differ

    // Nothing to draw, nothing fails.
    CharcoalSurface empty(true);
    empty.resize(0, 40);
    QImage none(1, 1, QImage::Format_ARGB32);
    QPainter p(&none);
    CharcoalSurface::paint(p, QRectF(0, 0, 0, 40), true);
    CharcoalSurface::paint(p, QRectF(0, 0, 40, 0), false);

    test::saveShot(&plain, "charcoal-surface", 1);
    test::saveShot(&plain, "charcoal-surface", 2);
    test::saveShot(&site, "charcoal-surface-site", 1);
    test::saveShot(&site, "charcoal-surface-site", 2);
}

TEST(Charcoal, HeroMarksItsContentDarkAndOnCharcoal) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    auto* eyebrow = new Eyebrow("Next up", CharcoalPalette::silver());
    auto* title = new QLabel("Tuesday, four calls");
    title->setFont(OS::titleFont());
    title->setStyleSheet("color: #FAFAFC");
    column->addWidget(eyebrow);
    column->addWidget(title);
    column->addWidget(new CharcoalTile("signature"));

    CharcoalHero hero(content, OS::paper().light);
    QWidget outside;
    EXPECT_TRUE(DesignEnvironment::onCharcoal(eyebrow));
    EXPECT_EQ(DesignEnvironment::appearance(eyebrow), Appearance::darkAqua);
    EXPECT_EQ(DesignEnvironment::resolve(OS::text(), eyebrow), QColor(242, 242, 245));
    EXPECT_FALSE(DesignEnvironment::onCharcoal(&outside));
    EXPECT_EQ(DesignEnvironment::appearance(&outside), Appearance::aqua);

    hero.resize(360, hero.sizeHint().height());
    hero.layout()->activate();
    ASSERT_NE(hero.lip(), nullptr);
    // The last 24 points are the lip, rounded at the top, in the page colour.
    EXPECT_EQ(hero.lip()->height(), 24);
    EXPECT_EQ(hero.lip()->geometry().bottom(), hero.height() - 1);
    const QImage img = test::renderOn(&hero, Qt::magenta);
    EXPECT_EQ(img.pixelColor(180, hero.height() - 2), QColor(Qt::white));
    EXPECT_LT(img.pixelColor(1, hero.height() - 23).red(), 80);  // charcoal shows at the lip's rounded corner
    // The hero's own top corners are rounded by 16.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::magenta));
    test::saveShot(&hero, "charcoal-hero", 1);
    test::saveShot(&hero, "charcoal-hero", 2);

    CharcoalHero flush(new QLabel("No lip"));
    EXPECT_EQ(flush.lip(), nullptr);
}

TEST(Charcoal, TileSizesItsGlyphAndCorners) {
    CharcoalTile tile("signature");
    EXPECT_EQ(tile.sizeHint(), QSize(32, 32));
    EXPECT_NEAR(tile.glyphSize(), 13.44, 1e-9);
    EXPECT_NEAR(tile.cornerRadius(), 9.92, 1e-9);
    tile.resize(32, 32);
    const QImage img = test::renderOn(&tile, Qt::magenta);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::magenta));  // rounded corner
    EXPECT_NEAR(img.pixelColor(3, 16).red(), 34, 6);       // the fill gradient, mid height
    test::saveShot(&tile, "charcoal-tile", 1);
    test::saveShot(&tile, "charcoal-tile", 2);
}

TEST(Eyebrow, UpperCaseAndTint) {
    Eyebrow plain("Next up");
    EXPECT_EQ(plain.text(), "NEXT UP");
    EXPECT_EQ(plain.color(), Eyebrow::secondary());
    Eyebrow tinted("Next up", QColor(176, 76, 66));
    EXPECT_EQ(tinted.color(), QColor(176, 76, 66));
}

}  // namespace
}  // namespace tavik
