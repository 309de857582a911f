#include "ui/shell/inbox_startup_reveal.h"
#include "core/shell/app_activity.h"
#include "core/shell/boot.h"
#include "core/shell/inbox_startup_clock.h"
#include "core/shell/launch_tuning.h"
#include "core/util/delay_scheduler.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/composer.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/placeholder.h"
#include "ui/design/startup_piece.h"
#include "ui/design/text_block.h"
#include "ui/shell/inbox_startup_mask.h"
#include "ui/shell/inbox_startup_placeholder.h"
#include "ui/shell/launch_scene.h"
#include "ui/shell/startup_dither_layer.h"
#include "ui/shell/startup_skeleton.h"
#include "ui/shell/startup_skeleton_conversation.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tavik {
namespace {

// Three text-art images for a size: the dim base and two bright variants,
// as the bookings' glyph source will hand them.
std::vector<QImage> revealTestGlyphs(const QSize& size, int row, const QColor& ink) {
    std::vector<QImage> out;
    const char* sets[] = {".:", "+*", "#%"};
    for (const char* set : sets) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QFont f = OS::tavikCode(7);
        p.setFont(f);
        p.setPen(ink);
        QString line;
        for (int i = 0; i < size.width() / 4 + 1; ++i) line += QChar(set[(i + row) % 2]);
        for (int y = 7; y < size.height() + 7; y += 7) p.drawText(QPointF(0, y), line);
        // Solid enough that the shape reads at a glance in a picture.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        QColor wash = ink;
        wash.setAlphaF(0.35f);
        p.fillRect(img.rect(), wash);
        out.push_back(img);
    }
    return out;
}

// A launch on virtual time with the reveal's clock over it, installed as
// the clock the kit's pieces follow.
struct RevealUiLaunch {
    explicit RevealUiLaunch(bool eligible = true, bool hold = false)
        : tuning([hold](const std::string& name) -> std::optional<std::string> {
              if (hold && name == LaunchTuning::kHoldVariable) return std::string("1");
              return std::nullopt;
          }),
          activity(true) {
        Boot::Options options;
        options.onboardingNeeded = [] { return false; };
        options.showOnboarding = [] {};
        options.restoreNeeded = [] { return false; };
        options.restoreRun = [] {};
        options.background = [](std::function<void()> work) { work(); };
        boot = std::make_unique<Boot>(scheduler, tuning, activity, std::move(options));
        clock = std::make_unique<InboxStartupClock>(
            InboxStartupClock::Environment{scheduler, *boot, tuning, activity, [eligible] { return eligible; },
                                           [] {
                                               return InboxStartupClock::InstagramStatus{true, false};
                                           }});
        InboxStartupReveal::installPieces(clock.get());
    }
    ~RevealUiLaunch() { InboxStartupReveal::installPieces(nullptr); }
    void ready() {
        for (auto phase :
             {Boot::Phase::index, Boot::Phase::library, Boot::Phase::people, Boot::Phase::brain, Boot::Phase::worlds})
            boot->complete(phase);
    }
    // Moves to `ms` into the dissolve (the reveal waits 50 ms after preparing).
    void advanceMs(double ms) { scheduler.advance(ms / 1000.0); }

    ManualDelayScheduler scheduler;
    LaunchTuning tuning;
    AppActivity activity;
    std::unique_ptr<Boot> boot;
    std::unique_ptr<InboxStartupClock> clock;
};

// A small inbox-like page of kit pieces: a title, a line of text and a
// placeholder (whose texts decode).
QWidget* revealTestPage() {
    auto* page = new QWidget();
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(16, 16, 16, 16);
    auto* title = new TextBlock(QStringLiteral("Inbox"), OS::tavikDisplay(20, QFont::DemiBold), OS::text().light, page);
    title->setObjectName("title");
    title->setAlignment(Qt::AlignLeft);
    auto* line = new TextBlock(QStringLiteral("Mara asked about the spring cohort and the payment plan for it."),
                               OS::tavikText(14), OS::text().light, page);
    line->setObjectName("line");
    line->setAlignment(Qt::AlignLeft);
    stack->addWidget(title);
    stack->addWidget(line);
    stack->addWidget(new Placeholder(QStringLiteral("tray"), QStringLiteral("No conversations yet"),
                                     QStringLiteral("New messages land here as they arrive.")),
                     1);
    page->resize(360, 260);
    return page;
}

// Share of pixels in `area` that differ from white.
double inked(const QImage& img, const QRect& area) {
    int n = 0, total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++total)
            if (img.pixelColor(x, y) != QColor(Qt::white)) ++n;
    return total ? double(n) / total : 0;
}

class InboxStartupRevealTest : public ::testing::Test {
protected:
    void SetUp() override { OSMotion::setReduce(false); }
    void TearDown() override {
        OSMotion::setReduce(false);
        StartupDitherLayer::installImageSource({});
    }
};

TEST_F(InboxStartupRevealTest, PiecesAreCoveredUntilTheDissolveOpensThem) {
    RevealUiLaunch launch;
    InboxStartupReveal reveal(*launch.clock, revealTestPage(), [](std::function<void()> done) { done(); });
    reveal.resize(360, 260);
    auto* line = reveal.findChild<TextBlock*>("line");
    ASSERT_TRUE(line);
    EXPECT_TRUE(StartupPiece::covered(line));
    EXPECT_TRUE(DesignEnvironment::startupDecode(line));
    EXPECT_TRUE(DesignEnvironment::launchReady(line));

    const QImage held = test::saveShot(&reveal, "inbox-startup-reveal-holding");
    launch.ready();
    reveal.show();
    launch.advanceMs(50);
    ASSERT_EQ(launch.clock->elapsed.get(), std::optional<double>(0.0));
    for (int i = 0; i < 14; ++i) launch.advanceMs(16);  // 224 ms into the dissolve
    ASSERT_TRUE(launch.clock->elapsed.get());
    const QImage mid = test::saveShot(&reveal, "inbox-startup-reveal-mid-dissolve");
    for (int i = 0; i < 30 && launch.clock->active.get(); ++i) launch.advanceMs(16);
    EXPECT_FALSE(launch.clock->active.get());
    EXPECT_FALSE(launch.boot->veilVisible.get());
    EXPECT_FALSE(StartupPiece::covered(line));
    EXPECT_FALSE(DesignEnvironment::startupDecode(line));
    const QImage done = test::saveShot(&reveal, "inbox-startup-reveal-done");

    // The line's area: only faint bars while held, the text once revealed,
    // part of each in between.
    const QRect lineArea = QRect(line->mapTo(&reveal, QPoint(0, 0)), line->size());
    EXPECT_NE(held.copy(lineArea), done.copy(lineArea));
    EXPECT_NE(mid.copy(lineArea), done.copy(lineArea));
    EXPECT_NE(mid.copy(lineArea), held.copy(lineArea));
}

TEST_F(InboxStartupRevealTest, MaskCellsAtTheDissolvesEnds) {
    const QRectF frame(10, 20, 120, 44);
    EXPECT_TRUE(InboxStartupMask::path(frame, 0.0, false).isEmpty());
    EXPECT_TRUE(InboxStartupMask::path(frame, std::nullopt, false).isEmpty());
    const QRectF all = InboxStartupMask::path(frame, 400.0, false).boundingRect();
    EXPECT_EQ(all.topLeft(), frame.topLeft());
    EXPECT_GE(all.width(), frame.width());
    EXPECT_GE(all.height(), frame.height());
    EXPECT_TRUE(InboxStartupMask::path(frame, 460.0, true).isEmpty());
    EXPECT_EQ(InboxStartupMask::path(frame, std::nullopt, true).boundingRect(), frame);
    // Zero size: one cell, nothing to see.
    EXPECT_EQ(InboxStartupPlaceholder::bars(QRectF(0, 0, 0, 0), false).size(), 1u);
    const auto bars = InboxStartupPlaceholder::bars(QRectF(0, 0, 100, 44), false);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1], QRectF(0, 32, 76, 12));
}

TEST_F(InboxStartupRevealTest, AnotherSectionMasksNothingAndHoldNeverLifts) {
    RevealUiLaunch team(/*eligible*/ false);
    InboxStartupReveal reveal(*team.clock, revealTestPage(), [](std::function<void()> done) { done(); });
    auto* line = reveal.findChild<TextBlock*>("line");
    EXPECT_FALSE(StartupPiece::covered(line));
    EXPECT_FALSE(DesignEnvironment::startupDecode(line));
    test::saveShot(&reveal, "inbox-startup-reveal-team-launch");
}

TEST_F(InboxStartupRevealTest, HeldLaunchKeepsEveryPieceCovered) {
    RevealUiLaunch held(true, /*hold*/ true);
    InboxStartupReveal reveal(*held.clock, revealTestPage(), [](std::function<void()> done) { done(); });
    reveal.resize(360, 260);
    reveal.show();
    held.ready();
    held.advanceMs(30000);
    EXPECT_TRUE(held.clock->active.get());
    EXPECT_TRUE(held.boot->veilVisible.get());
    EXPECT_TRUE(StartupPiece::covered(reveal.findChild<TextBlock*>("line")));
}

TEST_F(InboxStartupRevealTest, NestedPiecesAndTheDecodeRevealUnderReduceMotion) {
    RevealUiLaunch launch;
    auto* page = revealTestPage();
    InboxStartupReveal reveal(*launch.clock, page, [](std::function<void()> done) { done(); });
    auto* line = reveal.findChild<TextBlock*>("line");
    auto* placeholder = reveal.findChild<Placeholder*>();
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->titleView()->decodeReveal());
    EXPECT_TRUE(placeholder->noteView()->decodeReveal());
    EXPECT_FALSE(line->decodeReveal());

    // A covered piece: the placeholder bars in the piece's ink.
    QImage covered(line->size(), QImage::Format_ARGB32_Premultiplied);
    covered.fill(Qt::white);
    line->render(&covered);
    EXPECT_GT(inked(covered, covered.rect()), 0.3);
    test::saveShot(line, "inbox-startup-covered-piece", 2);

    // Under reduce motion the decoded texts show, plain pieces stay covered.
    OSMotion::setReduce(true);
    QImage reduced(placeholder->titleView()->size(), QImage::Format_ARGB32_Premultiplied);
    reduced.fill(Qt::white);
    placeholder->titleView()->render(&reduced);
    EXPECT_LT(inked(reduced, reduced.rect()), 0.3);
    EXPECT_TRUE(StartupPiece::covered(line));

    // An enclosing piece already covering the subtree: the inner one draws its content.
    DesignEnvironment::setStartupPieceCovered(page, true);
    EXPECT_FALSE(StartupPiece::covered(line));
}

TEST_F(InboxStartupRevealTest, DitherLayerRendersOnceAndSweepsByRow) {
    StartupDitherLayer bare;
    bare.resize(120, 12);
    bare.configure(0, QColor(14, 15, 17), true, std::nullopt);
    EXPECT_TRUE(bare.textures().empty());  // no glyph source yet: nothing drawn
    EXPECT_FALSE(bare.moving());

    StartupDitherLayer::installImageSource(&revealTestGlyphs);
    QWidget window;
    window.resize(300, 60);
    auto* row0 = new StartupDitherLayer(&window);
    auto* row3 = new StartupDitherLayer(&window);
    row0->setGeometry(0, 0, 120, 12);
    row3->setGeometry(0, 20, 120, 12);
    row0->configure(0, std::nullopt, true, std::nullopt);
    EXPECT_EQ(row0->renderCount(), 0);  // no ink: nothing rendered
    row0->configure(0, QColor(14, 15, 17), false, std::nullopt);
    row3->configure(3, QColor(14, 15, 17), false, 4.0);
    EXPECT_EQ(row0->renderCount(), 1);
    row0->configure(0, QColor(14, 15, 17), false, std::nullopt);
    EXPECT_EQ(row0->renderCount(), 1);  // the same inputs render nothing new
    EXPECT_EQ(row0->clipRadius(), 6);   // a capsule
    EXPECT_EQ(row3->clipRadius(), 4);
    EXPECT_TRUE(row0->testAttribute(Qt::WA_TransparentForMouseEvents));

    row0->configure(0, QColor(14, 15, 17), true, std::nullopt);
    EXPECT_FALSE(row0->moving());  // outside a shown window: the base only
    window.show();
    row3->setAnimated(true);
    EXPECT_TRUE(row0->moving());
    EXPECT_TRUE(row0->waveVisible());
    // Row 3 runs 0.27 s behind row 0, at any time.
    for (double t : {0.1, 0.9, 1.7, 5.3}) EXPECT_NEAR(row3->bandX(t), row0->bandX(t - 0.27), 1e-9) << t;
    EXPECT_NEAR(row0->bandX(0), -0.54 * 120, 1e-9);
    EXPECT_EQ(StartupDitherLayer::flickerIndex(0.05), 1);
    EXPECT_EQ(StartupDitherLayer::flickerIndex(0.13), 2);
    const double before = StartupDitherLayer::motionSeconds();
    test::advanceAnimations(300);
    EXPECT_NEAR(StartupDitherLayer::motionSeconds() - before, 0.3, 0.05);
    row0->configure(0, QColor(14, 15, 17), false, std::nullopt);
    EXPECT_FALSE(row0->moving());
    EXPECT_FALSE(row0->waveVisible());
}

InboxStartupSkeleton::Sources skeletonSources(std::map<std::string, bool> settings, std::string role = "owner") {
    InboxStartupSkeleton::Sources s;
    s.setting = [settings](const char* key) {
        auto it = settings.find(key);
        return it == settings.end() ? true : it->second;
    };
    s.worldCount = [] { return 8; };
    s.role = [role] { return role; };
    return s;
}

TEST_F(InboxStartupRevealTest, SkeletonLayoutsAndPictures) {
    StartupDitherLayer::installImageSource(&revealTestGlyphs);
    struct Case {
        const char* name;
        bool expanded;
        bool details;
        const char* role;
    };
    for (const Case& c :
         {Case{"expanded-details", true, true, "owner"}, Case{"collapsed-details", false, true, "setter"},
          Case{"expanded-no-details", true, false, "owner"}, Case{"collapsed-no-details", false, false, "closer"}}) {
        SCOPED_TRACE(c.name);
        InboxStartupSkeleton skeleton(true, false, nullptr,
                                      skeletonSources({{InboxStartupSkeleton::kExpandedKey, c.expanded},
                                                       {InboxStartupSkeleton::kLeadDetailsKey, c.details}},
                                                      c.role));
        skeleton.resize(1320, 860);
        skeleton.show();
        skeleton.setAppIsActive(true);
        EXPECT_EQ(skeleton.rail()->width(), c.expanded ? 224 : 104);
        EXPECT_EQ(skeleton.content()->detail()->isVisibleTo(&skeleton), c.details);
        EXPECT_EQ(skeleton.content()->conversation()->headerButtons().size(), std::string(c.role) == "owner" ? 4 : 3);
        EXPECT_EQ(skeleton.accessibleName(), "Loading your inbox");
        EXPECT_TRUE(skeleton.content()->conversation()->composer()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(DesignEnvironment::startupSkeletonMotion(skeleton.content()).value_or(false));
        // The composer's glyph buttons fade in; hidden, the moving dither
        // is not painted frame by frame on the way.
        skeleton.hide();
        test::advanceAnimations(600);
        test::saveShot(&skeleton, QStringLiteral("inbox-startup-skeleton-%1").arg(c.name));
    }

    // Motion stops when the application is inactive, and starts again without rebuilding.
    InboxStartupSkeleton skeleton(true, false, nullptr, skeletonSources({}));
    skeleton.resize(1100, 700);
    skeleton.show();
    skeleton.setAppIsActive(true);
    auto* layer = skeleton.rail()->layers().front();
    EXPECT_TRUE(layer->animated());
    skeleton.setAppIsActive(false);
    EXPECT_FALSE(layer->animated());
    skeleton.setAppIsActive(true);
    EXPECT_TRUE(layer->animated());
    EXPECT_EQ(skeleton.rail()->layers().front(), layer);
    EXPECT_EQ(skeleton.content()->listRect().width(), 260);  // 1100 - 224 - 8 - 32 = 836 wide content
}

TEST_F(InboxStartupRevealTest, LaunchSceneWithTheSkeletonInstalled) {
    StartupDitherLayer::installImageSource(&revealTestGlyphs);
    const LaunchSceneParts saved = TavikLaunchScene::parts();
    LaunchSceneParts parts = saved;
    parts.skeleton = [](bool animate, bool fullScreen, QWidget* parent) -> QWidget* {
        return new InboxStartupSkeleton(animate, fullScreen, parent, skeletonSources({}));
    };
    TavikLaunchScene::installParts(parts);
    LaunchSceneInputs inputs;
    inputs.showsWorkspace = true;
    inputs.selection = "inbox";
    TavikLaunchScene scene(inputs, nullptr, std::optional<QImage>());
    scene.resize(1280, 800);
    scene.show();
    EXPECT_TRUE(dynamic_cast<InboxStartupSkeleton*>(scene.skeleton()));
    scene.hide();
    test::advanceAnimations(600);  // layouts settle, the composer's glyphs fade in
    test::saveShot(&scene, "launch-scene-inbox-skeleton");
    TavikLaunchScene::installParts(saved);
}

}  // namespace
}  // namespace tavik
