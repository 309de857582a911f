#include "ui/shell/launch_scene.h"
#include "core/util/delay_scheduler.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/shell/boot_veil.h"
#include "ui/shell/workspace_loading_mark.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavik {
namespace {

// A mark with a clear margin: a dark disc in the middle of a clear square, so
// a test can tell the mark's own pixels from the panel around it.
QImage launchTestDisc() {
    QImage img(112, 112, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 15, 17));
    p.drawEllipse(QPointF(56, 56), 36, 36);
    return img;
}

struct LaunchPartCall {
    QString part;
    bool animate = false;
    QString selection;
    bool fullScreen = false;
};

// The skeleton and the rail copy as the workspace will install them: plain
// widgets that remember what they were built with.
class LaunchSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = TavikLaunchScene::parts();
        OSMotion::setReduce(false);
    }
    void TearDown() override {
        TavikLaunchScene::installParts(saved_);
        OSMotion::setReduce(false);
    }
    void installRecordingParts() {
        LaunchSceneParts parts;
        parts.skeleton = [this](bool animate, bool fullScreen, QWidget* parent) {
            calls.push_back({"skeleton", animate, {}, fullScreen});
            return new QWidget(parent);
        };
        parts.sidebar = [this](const QString& selection, bool fullScreen, QWidget* parent) {
            calls.push_back({"sidebar", false, selection, fullScreen});
            auto* rail = new QWidget(parent);
            rail->setFixedWidth(104);
            return rail;
        };
        TavikLaunchScene::installParts(parts);
    }

    std::vector<LaunchPartCall> calls;

private:
    LaunchSceneParts saved_;
};

TEST_F(LaunchSceneTest, InboxWorkspaceShowsOnlyTheSkeletonAndTellsItWhenToStop) {
    installRecordingParts();
    LaunchSceneInputs in;
    in.showsWorkspace = true;
    in.fullScreen = true;
    TavikLaunchScene scene(in);
    scene.resize(900, 600);
    scene.show();  // a hidden widget hears of its size only when shown
    ASSERT_NE(scene.skeleton(), nullptr);
    EXPECT_EQ(scene.skeleton()->geometry(), QRect(0, 0, 900, 600));
    EXPECT_EQ(scene.sidebar(), nullptr);
    EXPECT_EQ(scene.mark(), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].animate);
    EXPECT_TRUE(calls[0].fullScreen);

    scene.setReady(true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].part, "skeleton");
    EXPECT_FALSE(calls[1].animate);
    EXPECT_EQ(scene.accessibleName(), "Tavik");
    EXPECT_EQ(scene.accessibleDescription(), "Workspace ready");

    scene.setSelection("team");  // the same host, another world
    EXPECT_EQ(scene.skeleton(), nullptr);
    ASSERT_NE(scene.sidebar(), nullptr);
    EXPECT_EQ(calls.back().selection, "team");
    EXPECT_TRUE(calls.back().fullScreen);
}

TEST_F(LaunchSceneTest, PanelIsFullBleedWithoutTheWorkspaceAndAnInsetCardBesideTheRailWithIt) {
    installRecordingParts();
    QWidget host;
    // A dark system look does not reach the scene.
    DesignEnvironment::setAppearance(&host, Appearance::darkAqua);
    host.resize(900, 600);
    auto* scene = new TavikLaunchScene(LaunchSceneInputs{}, &host, launchTestDisc());
    scene->resize(900, 600);
    host.show();
    EXPECT_EQ(DesignEnvironment::appearance(scene), Appearance::aqua);
    EXPECT_EQ(scene->panelRect(), QRectF(0, 0, 900, 600));
    EXPECT_EQ(scene->sidebar(), nullptr);
    ASSERT_NE(scene->mark(), nullptr);
    EXPECT_EQ(QRectF(scene->mark()->geometry()).center(), QPointF(450, 300));
    QImage shot = test::saveShot(scene, "launch-scene-loading");
    EXPECT_EQ(shot.pixelColor(1, 1), TavikLaunchScene::kSurface);
    EXPECT_EQ(shot.pixelColor(898, 598), TavikLaunchScene::kSurface);

    scene->setShowsWorkspace(true);
    scene->setSelection("team");
    ASSERT_NE(scene->sidebar(), nullptr);
    EXPECT_EQ(scene->sidebar()->geometry(), QRect(0, 0, 104, 600));
    EXPECT_TRUE(scene->sidebar()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(scene->panelRect(), QRectF(104, 8, 788, 584));
    EXPECT_EQ(QRectF(scene->mark()->geometry()).center(), QPointF(498, 300));
    shot = test::saveShot(scene, "launch-scene-team-framed");
    // Rounded card: its corners show the charcoal behind, its edges the panel.
    EXPECT_NE(shot.pixelColor(105, 9), TavikLaunchScene::kSurface);
    EXPECT_NE(shot.pixelColor(895, 300), TavikLaunchScene::kSurface);  // trailing inset
    EXPECT_EQ(shot.pixelColor(105, 300), TavikLaunchScene::kSurface);
    EXPECT_EQ(shot.pixelColor(498, 9), TavikLaunchScene::kSurface);

    scene->setShowIndicator(false);
    EXPECT_EQ(scene->mark(), nullptr);
    shot = test::saveShot(scene, "launch-scene-team-no-indicator");
    EXPECT_EQ(shot.pixelColor(498, 300), TavikLaunchScene::kSurface);
}

TEST_F(LaunchSceneTest, WithoutInstalledPartsTheRailColumnStaysEmptyAndTheInboxGetsTheFramedPanel) {
    TavikLaunchScene::installParts({});
    LaunchSceneInputs in;
    in.showsWorkspace = true;
    TavikLaunchScene scene(in);
    scene.resize(900, 600);
    EXPECT_EQ(scene.plan().form, LaunchScenePlan::Form::panel);
    EXPECT_EQ(scene.skeleton(), nullptr);
    ASSERT_NE(scene.sidebar(), nullptr);
    EXPECT_EQ(scene.sidebar()->objectName(), "tavik.launch.railPending");
    EXPECT_EQ(scene.panelRect(), QRectF(224, 8, 668, 584));
    test::saveShot(&scene, "launch-scene-inbox-stand-in");
}

TEST_F(LaunchSceneTest, BandSweepsAcrossTheMarkOnlyWhileLoading) {
    test::AnimationClockKeeper keeper;
    TavikLaunchScene scene(LaunchSceneInputs{}, nullptr, launchTestDisc());
    scene.resize(400, 300);
    WorkspaceLoadingMark* mark = scene.mark();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->sweeping());
    EXPECT_DOUBLE_EQ(mark->bandOffset(), -58);
    test::advanceAnimations(900);
    EXPECT_NEAR(mark->bandOffset(), 0, 3);  // eased in and out: half way at half time
    const QImage lit = mark->grab().toImage();
    test::saveShot(&scene, "launch-scene-band");
    test::advanceAnimations(880);
    EXPECT_GT(mark->bandOffset(), 55);
    test::advanceAnimations(40);  // jumps back and sweeps again
    EXPECT_LT(mark->bandOffset(), -55);

    scene.setReady(true);
    EXPECT_EQ(scene.mark(), mark);  // the mark stays
    EXPECT_FALSE(mark->sweeping());
    EXPECT_DOUBLE_EQ(mark->bandOffset(), -58);
    EXPECT_EQ(scene.accessibleDescription(), "Workspace ready");
    const QImage still = mark->grab().toImage();

    // The band lights the mark itself and nothing around it.
    ASSERT_EQ(lit.size(), still.size());
    // The disc has radius 18 in the 56-point square.
    int litPixels = 0;
    for (int y = 0; y < lit.height(); ++y) {
        for (int x = 0; x < lit.width(); ++x) {
            const double r = std::hypot(x + 0.5 - 28, y + 0.5 - 28);
            if (r > 19.5) {
                EXPECT_EQ(lit.pixel(x, y), still.pixel(x, y)) << x << "," << y;
            } else if (r < 16 && lit.pixel(x, y) != still.pixel(x, y)) {
                ++litPixels;
            }
        }
    }
    EXPECT_GT(litPixels, 100);

    TavikLaunchScene branded;  // the program's own mark, half way through a sweep
    branded.resize(600, 400);
    test::advanceAnimations(900);
    test::saveShot(&branded, "launch-scene-loading-mark");
}

TEST_F(LaunchSceneTest, NoBandUnderReduceMotionAndNoImageShowsTheWord) {
    OSMotion::setReduce(true);
    TavikLaunchScene reduced(LaunchSceneInputs{}, nullptr, launchTestDisc());
    ASSERT_NE(reduced.mark(), nullptr);
    EXPECT_TRUE(reduced.mark()->hasImage());
    EXPECT_FALSE(reduced.mark()->sweeping());
    OSMotion::setReduce(false);

    TavikLaunchScene plain(LaunchSceneInputs{}, nullptr, std::optional<QImage>{});
    plain.resize(400, 300);
    ASSERT_NE(plain.mark(), nullptr);
    EXPECT_FALSE(plain.mark()->hasImage());
    EXPECT_FALSE(plain.mark()->sweeping());
    EXPECT_EQ(plain.plan().mark, LaunchScenePlan::Mark::word);
    const QImage shot = test::saveShot(&plain, "launch-scene-word");
    // The word is drawn in dark ink on the panel.
    bool inked = false;
    for (int x = 150; x < 250 && !inked; ++x) inked = shot.pixelColor(x, 150).lightness() < 100;
    EXPECT_TRUE(inked);
}

TEST_F(LaunchSceneTest, BootVeilPassesTheWorkspaceSectionAndFullScreen) {
    installRecordingParts();
    ManualDelayScheduler clock;
    Observed<bool> ready{false};
    QWidget window;
    window.resize(900, 600);
    BootVeilModel::Inputs in;
    in.showsWorkspace = true;
    in.selection = "calendar";
    auto* veil = new BootVeil(
        clock, in, ready, [] {}, &window);
    veil->setGeometry(window.rect());
    TavikLaunchScene* scene = veil->scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->inputs().showsWorkspace);
    EXPECT_EQ(scene->inputs().selection, "calendar");
    EXPECT_TRUE(scene->inputs().animate);
    EXPECT_FALSE(scene->showsIndicator());  // a fast launch never shows the mark
    EXPECT_EQ(scene->mark(), nullptr);
    clock.advance(0.2);
    EXPECT_NE(scene->mark(), nullptr);

    // Under a real X server the window manager answers a state change later.
    window.showFullScreen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->inputs().fullScreen; }));
    EXPECT_TRUE(calls.back().fullScreen);
    window.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scene->inputs().fullScreen; }));
}

}  // namespace
}  // namespace tavik
