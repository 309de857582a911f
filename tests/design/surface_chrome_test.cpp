// The surface chrome every screen draws with: the pane material and the pane,
// the pill button with its busy state, and the two brand marks. Pictures go
// to the shots folder at 1x and 2x.
#include "core/util/main_thread.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/brand_glyphs.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_pane.h"
#include "ui/design/os_pill_button.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace tavik::test {
namespace {

// `over` laid on `under` at `alpha`, per channel, as 0-255 values.
QColor blendChrome(const QColor& under, const QColor& over, double alpha) {
    auto mix = [alpha](int a, int b) { return int(std::lround(a + (b - a) * alpha)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

void expectChromeNear(const QColor& got, const QColor& want, int tolerance, const char* what) {
    EXPECT_LE(std::abs(got.red() - want.red()), tolerance)
        << what << " " << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_LE(std::abs(got.green() - want.green()), tolerance) << what;
    EXPECT_LE(std::abs(got.blue() - want.blue()), tolerance) << what;
}

void settleChrome() {
    MainThread::drain();
    QApplication::processEvents();
    advanceAnimations(200);
}

// ---------------------------------------------------------------- panes

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override { PaneMaterial::clearShadowCache(); }
};

TEST_F(PaneTest, APaneTakesTheHeightOfferedAndItsWidthOrAllOfIt) {
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* fixed = new OSPane(new QLabel("Fixed"), 300);
    auto* free = new OSPane(new QLabel("Free"));
    row->addWidget(fixed);
    row->addWidget(free);
    host.resize(800, 500);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(fixed->size(), QSize(300, 500));
    EXPECT_EQ(free->size(), QSize(500, 500));
    // Each casts its shadow into the host, just under itself.
    ASSERT_NE(fixed->shadowLayer(), nullptr);
    EXPECT_EQ(fixed->shadowLayer()->parentWidget(), &host);
    EXPECT_TRUE(fixed->shadowLayer()->geometry().contains(fixed->geometry()));
    // Deleting a pane takes its shadow along.
    QPointer<QWidget> shadow = free->shadowLayer();
    delete free;
    EXPECT_TRUE(shadow.isNull());
}

// The pane on the window floor: fill, rim and shadow where they belong.
TEST_F(PaneTest, FillRimAndShadowOnTheFloor) {
    QWidget floor;
    floor.setAutoFillBackground(true);
    QPalette palette = floor.palette();
    const QColor floorColor = OS::floor().light;
    palette.setColor(QPalette::Window, floorColor);
    floor.setPalette(palette);
    floor.resize(260, 180);
    auto* pane = new OSPane(new QWidget, 200);
    pane->setParent(&floor);
    pane->setGeometry(30, 30, 200, 120);
    pane->show();
    floor.show();
    QApplication::processEvents();

    for (double scale : {1.0, 2.0}) {
        const QImage shot = saveShot(&floor, "pane", scale);
        auto at = [&](double x, double y) { return shot.pixelColor(int(x * scale), int(y * scale)); };
        // Inside: the pane colour; its top edge: the rim over it.
        expectChromeNear(at(130, 90), OS::pane().light, 1, "fill");
        expectChromeNear(at(130, 30), blendChrome(OS::pane().light, Qt::black, PaneMaterial::kRimOpacity), 2, "rim");
        // Just below the pane the shadow darkens the floor, more than above it
        // (it falls one point down); far away the floor is untouched.
        const QColor below = at(130, 151);
        const QColor above = at(130, 28);
        EXPECT_LT(below.red(), floorColor.red() - 2);
        EXPECT_LT(below.red(), above.red());
        expectChromeNear(at(5, 5), floorColor, 0, "floor");
    }
}

// Big panes share one blurred picture drawn as a frame; it must look like the
// picture blurred for that very size.
TEST_F(PaneTest, TheFramedShadowMatchesTheOneBlurredForItsSizeAndIsShared) {
    const PaneMaterial material;
    const QRectF shape(12, 12, 180, 110);
    const QPainterPath outline = material.shape().path(shape);
    auto draw = [&](bool framed, double scale) {
        QImage image(QSize(int(204 * scale), int(140 * scale)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        material.paintShadow(p, shape, framed);
        p.end();
        return image;
    };
    for (double scale : {1.0, 2.0}) {
        const QImage framed = draw(true, scale);
        const QImage whole = draw(false, scale);
        int worst = 0;
        for (int y = 0; y < framed.height(); ++y) {
            for (int x = 0; x < framed.width(); ++x) {
                const QPointF point((x + 0.5) / scale, (y + 0.5) / scale);
                // The frame leaves out what the opaque fill covers.
                if (outline.contains(point)) continue;
                worst = std::max(worst, std::abs(qAlpha(framed.pixel(x, y)) - qAlpha(whole.pixel(x, y))));
            }
        }
        EXPECT_LE(worst, 1) << "scale " << scale;
        EXPECT_GT(qAlpha(whole.pixel(int(100 * scale), int(124 * scale))), 0);
    }
    PaneMaterial::clearShadowCache();
    QImage image(QSize(800, 800), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (int i = 0; i < 40; ++i) material.paintShadow(p, QRectF(10, 10, 120 + 13 * i, 90 + 7 * i));
    EXPECT_EQ(PaneMaterial::cachedShadows(), 1u);
}

// The rim is laid from pieces; it must be the ring a stroke on the inner side
// of the outline would draw.
TEST_F(PaneTest, TheRimIsTheInnerRingOfTheOutline) {
    const PaneMaterial material;
    const QRectF shape(10, 10, 150, 90);
    for (double scale : {1.0, 2.0}) {
        auto canvas = [&] {
            QImage image(QSize(int(170 * scale), int(110 * scale)), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            return image;
        };
        QImage pieces = canvas();
        QPainter p(&pieces);
        material.paintRim(p, shape);
        p.end();
        QImage ring = canvas();
        QPainter r(&ring);
        r.setRenderHint(QPainter::Antialiasing);
        QPainterPath path = material.shape().path(shape);
        path.addPath(OSFeedbackShape::rounded(15).path(shape.adjusted(1, 1, -1, -1)));
        path.setFillRule(Qt::OddEvenFill);
        r.fillPath(path, QColor::fromRgbF(0, 0, 0, float(PaneMaterial::kRimOpacity)));
        r.end();
        int worst = 0;
        for (int y = 0; y < ring.height(); ++y) {
            for (int x = 0; x < ring.width(); ++x) {
                worst = std::max(worst, std::abs(qAlpha(pieces.pixel(x, y)) - qAlpha(ring.pixel(x, y))));
            }
        }
        EXPECT_LE(worst, 2) << "scale " << scale;
    }
}

TEST_F(PaneTest, AnUnrimmedCapsuleShowsFillAndShadowButNoRim) {
    QWidget floor;
    floor.resize(200, 80);
    auto* frame = new PaneMaterialFrame(new QWidget, PaneMaterial(OSFeedbackShape::capsule(), false), &floor);
    frame->setGeometry(20, 20, 160, 36);
    floor.show();
    QApplication::processEvents();
    const QImage shot = renderOn(&floor, Qt::white);
    expectChromeNear(shot.pixelColor(100, 20), OS::pane().light, 0, "no rim");
    EXPECT_LT(shot.pixelColor(100, 57).red(), 255);  // the shadow below
}

// ---------------------------------------------------------------- pill

struct PillRig {
    int runs = 0;
    OSPillButton::Done pending;
    OSPillButton::Run run() {
        return [this](OSPillButton::Done done) {
            ++runs;
            pending = std::move(done);
        };
    }
};

class PillTest : public ::testing::Test {
protected:
    void SetUp() override { OSMotion::setReduce(false); }
    void TearDown() override {
        OSMotion::setReduce(false);
        MainThread::drain();
    }
};

TEST_F(PillTest, SizesFromLabelGlyphAndHeight) {
    OSPillButton circle({.glyph = "plus", .label = "", .height = 32}, {});
    EXPECT_EQ(circle.sizeHint(), QSize(32, 32));
    EXPECT_TRUE(circle.accessibleName().isEmpty());

    OSPillButton plain({.label = "Save", .fontSize = 12.5}, {});
    OSPillButton trailing({.glyph = "arrow.right", .glyphTrails = true, .label = "Save", .fontSize = 12.5}, {});
    const double text = QFontMetricsF(OS::tavikText(12.5, QFont::Medium)).horizontalAdvance("Save");
    EXPECT_EQ(plain.sizeHint().width(), int(std::ceil(text + 28)));
    EXPECT_EQ(trailing.sizeHint().width(), int(std::ceil(text + 6 + 12.5 * 0.88 + 28)));
    EXPECT_EQ(plain.accessibleName(), "Save");

    OSPillButton wide({.label = "Continue", .wide = true}, {});
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(PillTest, TwoQuickClicksRunOnceAndTheBusyPillKeepsItsShape) {
    PillRig rig;
    OSPillButton pill({.label = "Send invite", .filled = true}, rig.run());
    pill.resize(pill.sizeHint());
    pill.show();
    const QSize before = pill.size();
    QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(pill.width() / 2, pill.height() / 2));
    QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(pill.width() / 2, pill.height() / 2));
    pill.click();
    EXPECT_EQ(rig.runs, 1);
    EXPECT_TRUE(pill.busy());
    advanceAnimations(140);
    EXPECT_EQ(pill.size(), before);
    EXPECT_DOUBLE_EQ(pill.contentOpacity(), 0);
    EXPECT_DOUBLE_EQ(pill.spinnerOpacity(), 1);
    EXPECT_EQ(pill.accessibilityValue(), "Working");
    EXPECT_DOUBLE_EQ(pill.labelOpacity(), 1);  // busy is not dimmed
    saveShot(&pill, "pill-busy", 2.0);

    rig.pending();
    rig.pending();  // a second report changes nothing
    settleChrome();
    EXPECT_FALSE(pill.busy());
    EXPECT_DOUBLE_EQ(pill.contentOpacity(), 1);
    EXPECT_TRUE(pill.accessibilityValue().isEmpty());
    pill.click();
    EXPECT_EQ(rig.runs, 2);
    rig.pending();
    settleChrome();
}

TEST_F(PillTest, ADisabledIdlePillIsDimmedAndIgnoresClicksAndHover) {
    PillRig rig;
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* pill = new OSPillButton({.label = "Archive", .filled = true}, rig.run());
    layout->addWidget(pill);
    host.show();
    QApplication::processEvents();
    const QColor fill = renderOn(pill).pixelColor(pill->width() / 2, 3);
    host.setEnabled(false);
    hoverIn(pill);
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(pill->width() / 2, pill->height() / 2));
    EXPECT_EQ(rig.runs, 0);
    EXPECT_FALSE(pill->hovered());
    EXPECT_DOUBLE_EQ(pill->labelOpacity(), 0.45);
    expectChromeNear(renderOn(pill).pixelColor(pill->width() / 2, 3), blendChrome(Qt::white, fill, 0.45), 2,
                     "dimmed fill");
}

TEST_F(PillTest, AReducedMotionPillChangesAtOnce) {
    OSMotion::setReduce(true);
    PillRig rig;
    OSPillButton pill({.label = "Run"}, rig.run());
    pill.resize(pill.sizeHint());
    pill.click();
    EXPECT_DOUBLE_EQ(pill.contentOpacity(), 0);
    rig.pending();
    MainThread::drain();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(pill.contentOpacity(), 1);
}

// The action outlives its pill and reports from another thread.
TEST_F(PillTest, APillDeletedWhileItsActionRunsIsLeftAlone) {
    PillRig rig;
    auto pill = std::make_unique<OSPillButton>(OSPillButton::Fields{.label = "Import"}, rig.run());
    pill->click();
    ASSERT_TRUE(rig.pending);
    pill.reset();
    std::thread worker([done = rig.pending] { done(); });
    worker.join();
    settleChrome();
    SUCCEED();
}

TEST_F(PillTest, AQuietPillOnCharcoalWashesAndRimsInWhite) {
    QWidget host;
    DesignEnvironment::setOnCharcoal(&host, true);
    auto* layout = new QHBoxLayout(&host);
    auto* pill = new OSPillButton({.label = "Skip", .height = 32}, {});
    layout->addWidget(pill);
    host.show();
    QApplication::processEvents();
    const QColor ground(40, 42, 46);
    const int mid = pill->width() / 2;
    auto probe = [&](int y) { return renderOn(pill, ground).pixelColor(mid, y); };
    expectChromeNear(probe(3), blendChrome(ground, Qt::white, 0.07), 1, "wash");
    expectChromeNear(probe(0), blendChrome(blendChrome(ground, Qt::white, 0.07), Qt::white, 0.14), 2, "rim");
    hoverIn(pill);
    advanceAnimations(140);
    EXPECT_TRUE(pill->hovered());
    expectChromeNear(probe(3), blendChrome(ground, Qt::white, 0.12), 1, "hovered wash");

    const auto filled = OSPillButton::colors(true, true, false, false);
    EXPECT_TRUE(filled.gradientFill);
    EXPECT_EQ(filled.foreground, QColor(20, 21, 22));
    EXPECT_EQ(filled.tint, QColor(Qt::black));
}

// The sheet of pills a reviewer looks at: quiet and filled in the light and
// dark looks and on charcoal, the icon-only circle and a trailing glyph.
TEST_F(PillTest, ShotsInEveryLook) {
    QWidget sheet;
    auto* rows = new QVBoxLayout(&sheet);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto addRow = [&](QWidget* ground) {
        auto* row = new QHBoxLayout(ground);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(10);
        row->addWidget(new OSPillButton({.label = "Not now"}, {}));
        row->addWidget(new OSPillButton({.glyph = "plus", .label = "Add tag", .filled = true}, {}));
        row->addWidget(new OSPillButton({.glyph = "arrow.right", .glyphTrails = true, .label = "Continue"}, {}));
        row->addWidget(new OSPillButton({.glyph = "xmark", .label = "", .height = 28}, {}));
        row->addWidget(new OSPillButton({.glyph = "paperplane", .label = "", .filled = true, .height = 32}, {}));
        row->addStretch();
        rows->addWidget(ground);
    };
    auto floorOf = [](const QColor& color) {
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, color);
        w->setPalette(palette);
        return w;
    };
    addRow(floorOf(OS::floor().light));
    QWidget* dark = floorOf(OS::floor().dark);
    DesignEnvironment::setAppearance(dark, Appearance::darkAqua);
    addRow(dark);
    auto* charcoal = new CharcoalSurface;
    DesignEnvironment::setOnCharcoal(charcoal, true);
    addRow(charcoal);
    sheet.show();
    QApplication::processEvents();
    saveShot(&sheet, "pills", 1.0);
    saveShot(&sheet, "pills", 2.0);
}

// ---------------------------------------------------------------- marks

TEST(BrandMarkTest, TheInstagramMarkIsASquareCentredInWhatItIsOffered) {
    constexpr double kScale = 4;
    InstagramGlyph glyph(true);
    glyph.setInk(Qt::black);
    glyph.resize(40, 20);
    QImage image(QSize(int(40 * kScale), int(20 * kScale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    glyph.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) < 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_NEAR(left / kScale, 10, 0.3);
    EXPECT_NEAR((right + 1) / kScale, 30, 0.3);
    EXPECT_NEAR(top / kScale, 0, 0.3);
    EXPECT_NEAR((bottom + 1) / kScale, 20, 0.3);

    // The dot: weigh the ink within 2 points of where it should be.
    const QPointF expected(20 + 4.7, 10 - 4.7);
    double weight = 0, sx = 0, sy = 0;
    for (int y = int((expected.y() - 2) * kScale); y < int((expected.y() + 2) * kScale); ++y) {
        for (int x = int((expected.x() - 2) * kScale); x < int((expected.x() + 2) * kScale); ++x) {
            const double a = qAlpha(image.pixel(x, y)) / 255.0;
            weight += a;
            sx += a * (x + 0.5) / kScale;
            sy += a * (y + 0.5) / kScale;
        }
    }
    ASSERT_GT(weight, 0);
    EXPECT_NEAR(sx / weight - 20, 4.7, 0.15);
    EXPECT_NEAR(10 - sy / weight, 4.7, 0.15);
}

TEST(BrandMarkTest, TheNotionMarkStretchesOverItsWholeFrame) {
    ASSERT_NE(NotionGlyph::image(), nullptr);
    NotionGlyph glyph;
    glyph.resize(40, 20);
    const QImage image = renderOn(&glyph, Qt::transparent);
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_LE(left, 2);
    EXPECT_GE(right, 37);
}

TEST(BrandMarkTest, Shots) {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&sheet);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto add = [&](QWidget* mark, int side) {
        mark->setFixedSize(side, side);
        row->addWidget(mark);
    };
    add(new NotionGlyph, 16);
    add(new NotionGlyph, 32);
    add(new InstagramGlyph(false), 16);
    add(new InstagramGlyph(false), 32);
    auto* mono = new InstagramGlyph(true);
    mono->setInk(OS::dim().light);
    add(mono, 32);
    sheet.show();
    QApplication::processEvents();
    saveShot(&sheet, "brand-marks", 1.0);
    saveShot(&sheet, "brand-marks", 2.0);
}

}  // namespace
}  // namespace tavik::test
