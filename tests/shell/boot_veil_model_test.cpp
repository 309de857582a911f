#include "core/shell/boot_veil_model.h"
#include "core/util/delay_scheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavik;

namespace {

struct VeilRun {
    ManualDelayScheduler clock;
    BootVeilModel veil;
    Observed<bool> ready{false};
    std::optional<double> liftedAt;
    std::optional<double> fade;

    explicit VeilRun(BootVeilModel::Inputs inputs) : veil(clock, std::move(inputs)) {
        veil.onLift = [this] {
            if (!liftedAt) liftedAt = clock.now();
        };
        veil.onFade = [this](double seconds) { fade = seconds; };
        veil.readyChanged(false);
    }
    void readyAt(double t) {
        clock.advance(t - clock.now());
        veil.readyChanged(true);
    }
};

BootVeilModel::Inputs workspaceOn(std::string selection) {
    BootVeilModel::Inputs in;
    in.selection = std::move(selection);
    return in;
}

}  // namespace

TEST(BootVeilModelTest, ExitTimingFollowsIndicatorMotionAndSlowMotion) {
    struct Case {
        const char* name;
        BootVeilModel::Inputs inputs;
        double readyAt;
        bool indicator;
        std::optional<double> fade;
        std::optional<double> liftedAt;
    };
    BootVeilModel::Inputs onboarding = workspaceOn("team");
    onboarding.showsWorkspace = false;
    BootVeilModel::Inputs reduced = workspaceOn("team");
    reduced.reduceMotion = true;
    BootVeilModel::Inputs slow = workspaceOn("team");
    slow.exitSlowMo = 3;
    BootVeilModel::Inputs slowOnboarding = onboarding;
    slowOnboarding.exitSlowMo = 3;
    const Case cases[] = {
        {"ready within 0.18 s: no mark, no fade", workspaceOn("team"), 0.1, false, std::nullopt, 0.1},
        {"slow, workspace follows", workspaceOn("team"), 1.0, true, 0.1, 1.1},
        {"slow, onboarding follows", onboarding, 1.0, true, 0.2, 1.2},
        {"reduced motion lifts at once", reduced, 1.0, true, std::nullopt, 1.0},
        {"slow motion 3, workspace", slow, 1.0, true, 0.3, 1.3},
        {"slow motion 3, onboarding", slowOnboarding, 1.0, true, 0.6, 1.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VeilRun run(c.inputs);
        run.readyAt(c.readyAt);
        run.clock.advance(5);
        EXPECT_EQ(run.veil.showIndicator.get(), c.indicator);
        ASSERT_EQ(run.fade.has_value(), c.fade.has_value());
        if (c.fade) EXPECT_NEAR(*run.fade, *c.fade, 1e-9);
        ASSERT_TRUE(run.liftedAt.has_value());
        EXPECT_NEAR(*run.liftedAt, *c.liftedAt, 1e-9);
    }
}

TEST(BootVeilModelTest, HeldInboxAndRepeatedReadinessNeverLiftTwice) {
    BootVeilModel::Inputs held = workspaceOn("team");
    held.hold = true;
    VeilRun hold(held);
    hold.readyAt(1.0);
    hold.clock.advance(60);
    EXPECT_TRUE(hold.veil.showIndicator.get());
    EXPECT_FALSE(hold.liftedAt);

    // On the way to the inbox the veil draws nothing and leaves the lift to
    // the inbox's reveal.
    VeilRun inbox(workspaceOn("inbox"));
    EXPECT_TRUE(inbox.veil.transparent());
    inbox.readyAt(1.0);
    inbox.clock.advance(60);
    EXPECT_TRUE(inbox.veil.leaving());
    EXPECT_FALSE(inbox.liftedAt);

    VeilRun twice(workspaceOn("team"));
    int lifts = 0;
    twice.veil.onLift = [&] { ++lifts; };
    twice.readyAt(0.5);
    twice.veil.readyChanged(true);
    twice.clock.advance(5);
    EXPECT_EQ(lifts, 1);
}
