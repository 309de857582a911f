#include "core/account/onboard_window.h"
#include "core/shell/shell_model.h"
#include "core/util/main_thread.h"
#include "support/qt/shots.h"
#include "ui/shell/perf_hud.h"
#include "ui/shell/shell_overlay.h"

#include <QFrame>

#include <gtest/gtest.h>

using namespace tavik;

namespace {

// An overlay over an empty window with a marker, a brief window whose open
// flag the test holds, and a notice banner strip at the top.
struct OverlayWithParts {
    ShellModel model{"inbox"};
    Observed<bool> veilVisible{false};
    OnboardWindow onboarding;
    QWidget container;
    bool briefOpen = false;
    bool holds = false;
    ShellOverlay* overlay = nullptr;
    QWidget* marker = nullptr;

    OverlayWithParts() {
        ShellOverlayParts parts;
        parts.briefWindow = [](QWidget* parent) {
            auto* brief = new QFrame(parent);
            brief->setProperty(PassthroughHostingView::kSurfaceProperty, true);
            return brief;
        };
        parts.briefOpen = [this] { return briefOpen; };
        parts.noticeBanner = [](ShellModel&, QWidget* parent) {
            auto* strip = new QFrame(parent);
            strip->setProperty(PassthroughHostingView::kSurfaceProperty, true);
            strip->setFixedHeight(40);
            return strip;
        };
        ShellOverlay::installParts(std::move(parts));
        overlay = new ShellOverlay(
            model, veilVisible, [](QWidget* parent) { return new QFrame(parent); }, onboarding, &container);
        ShellOverlay::installParts({});
        marker = new QFrame;
        marker->setFixedSize(80, 20);
        overlay->setMarker(marker);
        overlay->revealHolds = [this] { return holds; };
        container.resize(800, 500);
        overlay->setGeometry(container.rect());
        container.show();
        overlay->updateMask();
    }
};

}  // namespace

TEST(ShellOverlayStackTest, RevealHoldHidesTheStackButNotTheVeilAndTheBriefTakesClicksOnlyWhileOpen) {
    OverlayWithParts o;
    ShellOverlay* overlay = o.overlay;
    ASSERT_NE(overlay->briefWindow(), nullptr);
    ASSERT_NE(overlay->noticeBanner(), nullptr);
    // A closed brief window lets clicks through to the workspace.
    EXPECT_EQ(overlay->hitTest({400, 250}), nullptr);
    o.briefOpen = true;
    overlay->refreshBrief();
    overlay->updateMask();
    EXPECT_EQ(overlay->hitTest({400, 250}), overlay->briefWindow());

    o.holds = true;
    o.veilVisible.set(true);
    overlay->refreshHold();
    for (QWidget* held : {overlay->marker(), overlay->briefWindow(), overlay->noticeBanner()}) {
        ASSERT_NE(held->graphicsEffect(), nullptr);
    }
    ASSERT_NE(overlay->veil(), nullptr);
    EXPECT_EQ(overlay->veil()->graphicsEffect(), nullptr);
    EXPECT_EQ(overlay->hitTest({400, 250}), overlay->veil());
    o.veilVisible.set(false);
    overlay->updateMask();
    EXPECT_EQ(overlay->hitTest({400, 250}), nullptr) << "a held brief window keeps no clicks";

    o.holds = false;
    overlay->refreshHold();
    EXPECT_EQ(overlay->marker()->graphicsEffect(), nullptr);
    EXPECT_EQ(overlay->hitTest({400, 250}), overlay->briefWindow());
}

TEST(ShellOverlayStackTest, OnboardingCoversBriefAndBannerAndTheSwitcherReachesBothListeners) {
    OverlayWithParts o;
    o.onboarding.show([] {});
    MainThread::drain();
    ASSERT_NE(o.overlay->onboardingSheet(), nullptr);
    const auto siblings = o.overlay->children();
    EXPECT_GT(siblings.indexOf(o.overlay->onboardingSheet()), siblings.indexOf(o.overlay->briefWindow()));
    EXPECT_GT(siblings.indexOf(o.overlay->onboardingSheet()), siblings.indexOf(o.overlay->noticeBanner()));

    std::vector<std::pair<std::string, bool>> calls;
    o.model.onSwitcherToggle = [&](bool open) { calls.emplace_back("toggle", open); };
    o.model.onObservatory = [&](bool open) { calls.emplace_back("observatory", open); };
    o.model.switcherOpen.set(true);
    o.model.switcherOpen.set(true);
    o.model.switcherOpen.set(false);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{
                         {"toggle", true}, {"observatory", true}, {"toggle", false}, {"observatory", false}}));
}

TEST(ShellOverlayStackTest, PerformanceReadoutShowsTheMetricsWhileThePanelIsOpen) {
    OverlayWithParts o;
    PerfHUD* hud = o.overlay->perfHUD();
    EXPECT_FALSE(hud->isVisible());
    o.model.perfMetrics.fps.set(59.94);
    o.model.perfMetrics.framesDrawn.set(1200);
    o.model.perfMetrics.linkParked.set(false);
    o.model.perfPanelOpen.set(true);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->text(), "59.9 fps · 0.0 ms · 1200 frames · link running");
    EXPECT_EQ(hud->geometry().bottom(), o.overlay->height() - ShellOverlay::kMarkerBottomGap - 1);
    test::saveShot(&o.container, "shell-perf-hud");
    o.model.perfPanelOpen.set(false);
    EXPECT_FALSE(hud->isVisible());
}
