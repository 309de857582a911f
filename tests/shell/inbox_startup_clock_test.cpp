#include "core/shell/inbox_startup_clock.h"
#include "core/shell/inbox_startup_mask.h"
#include "core/shell/startup_skeleton_geometry.h"
#include "launch_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using test::Environment;
using test::LaunchFixture;
using Stop = InboxStartupClock::Stop;

// A launch on virtual time with the reveal's own clock over it. The
// Instagram status and the chat preparation are the test's to answer.
struct RevealLaunch {
    explicit RevealLaunch(Environment environment = {}, bool active = true, bool eligible = true)
        : launch(std::move(environment), active) {
        clock = std::make_unique<InboxStartupClock>(
            InboxStartupClock::Environment{launch.scheduler, launch.boot(), launch.tuning, launch.activity,
                                           [eligible] { return eligible; }, [this] { return status; }});
    }
    void ready() { launch.completeAll(launch.boot()); }
    // Chats prepare at once unless the test holds them.
    InboxStartupClock::PrepareChats prepare() {
        return [this](std::function<void()> done) {
            ++preparations;
            if (holdChats)
                heldChats = std::move(done);
            else
                done();
        };
    }
    void advance(double seconds) { launch.scheduler.advance(seconds); }

    LaunchFixture launch;
    InboxStartupClock::InstagramStatus status{true, false};
    bool holdChats = false;
    std::function<void()> heldChats;
    int preparations = 0;
    std::unique_ptr<InboxStartupClock> clock;
};

TEST(InboxStartupClock, EligibilityFromArgumentsAndOnboarding) {
    struct Case {
        std::vector<std::string> arguments;
        bool onboardingNeeded;
        bool eligible;
    };
    const std::vector<Case> cases = {
        {{"tavik"}, false, true},
        {{"tavik", "-tavik.section", "inbox"}, false, true},
        {{"tavik", "-tavik.section"}, false, true},  // the flag as the last argument counts as the inbox
        {{"tavik", "-tavik.section", "team"}, false, false},
        {{"tavik", "-tavik.section", "team", "-tavik.section", "inbox"}, false, false},  // the first one counts
        {{"tavik"}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InboxStartupClock::eligibleFor(c.arguments, c.onboardingNeeded), c.eligible)
            << c.arguments.size() << " arguments, onboarding " << c.onboardingNeeded;
    }
}

TEST(InboxStartupClock, InitialStateFollowsEligibilityAndTheVeil) {
    RevealLaunch inbox;
    EXPECT_TRUE(inbox.clock->active.get());
    EXPECT_TRUE(inbox.clock->holdsInbox());
    EXPECT_FALSE(inbox.clock->elapsed.get());

    RevealLaunch team({}, true, /*eligible*/ false);
    EXPECT_FALSE(team.clock->active.get());
    EXPECT_FALSE(team.clock->holdsInbox());
    team.ready();
    auto drive = team.clock->drive([] { return false; }, team.prepare());
    team.advance(2);
    EXPECT_EQ(team.preparations, 0);  // the reveal does nothing for another section
    EXPECT_FALSE(team.clock->active.get());

    // A clock made after the veil is gone starts off, and eligibility is
    // asked only once.
    LaunchFixture late;
    late.boot().liftVeil();
    int asked = 0;
    InboxStartupClock after({late.scheduler,
                             late.boot(),
                             late.tuning,
                             late.activity,
                             [&asked] {
                                 ++asked;
                                 return true;
                             },
                             {}});
    EXPECT_FALSE(after.active.get());
    EXPECT_FALSE(after.holdsInbox());
    after.eligible();
    EXPECT_EQ(asked, 1);
}

TEST(InboxStartupClock, DissolveRunsFourHundredSixtyMillisecondsThenLiftsTheVeil) {
    RevealLaunch r;
    r.ready();
    std::vector<double> ticks;
    auto watch = r.clock->elapsed.observe([&](const std::optional<double>& e) {
        if (e) ticks.push_back(*e);
    });
    auto drive = r.clock->drive([] { return false; }, r.prepare());
    EXPECT_EQ(r.preparations, 1);
    ASSERT_TRUE(r.launch.boot().workspaceRevealDeadline.get());
    EXPECT_DOUBLE_EQ(*r.launch.boot().workspaceRevealDeadline.get(), r.launch.scheduler.now() + 22);

    r.advance(0.05);  // the 50 ms after preparing
    EXPECT_EQ(r.clock->elapsed.get(), std::optional<double>(0.0));
    EXPECT_DOUBLE_EQ(*r.launch.boot().workspaceRevealDeadline.get(), r.launch.scheduler.now() + 3);
    EXPECT_TRUE(r.launch.boot().veilVisible.get());

    for (int i = 0; i < 40 && r.clock->active.get(); ++i) r.advance(0.016);
    EXPECT_FALSE(r.clock->active.get());
    EXPECT_FALSE(r.clock->elapsed.get());
    EXPECT_FALSE(r.launch.boot().veilVisible.get());
    EXPECT_FALSE(r.clock->holdsInbox());
    ASSERT_FALSE(ticks.empty());
    EXPECT_DOUBLE_EQ(ticks.back(), 460.0);  // capped, whatever the tick lengths
    EXPECT_EQ(ticks.size(), 30u);           // 0, then 28 ticks of 16 and the capped last
}

TEST(InboxStartupClock, WaitsForInstagramStatusAndChatsWithinTheDeadline) {
    RevealLaunch r;
    r.status = {false, false};
    r.ready();
    auto drive = r.clock->drive([] { return false; }, r.prepare());
    r.advance(9.9);
    EXPECT_EQ(r.preparations, 0);
    r.advance(0.2);  // the 10-second deadline passes
    EXPECT_EQ(r.preparations, 1);

    // An error ends the wait early; held chats hold the dissolve.
    RevealLaunch e;
    e.status = {false, false};
    e.holdChats = true;
    e.ready();
    auto driveE = e.clock->drive([] { return false; }, e.prepare());
    e.advance(0.5);
    e.status.hasError = true;
    e.advance(0.05);
    EXPECT_EQ(e.preparations, 1);
    e.advance(2);
    EXPECT_FALSE(e.clock->elapsed.get());
    e.heldChats();
    e.advance(0.05);
    EXPECT_TRUE(e.clock->elapsed.get());
}

TEST(InboxStartupClock, DeactivationPausesTheDissolveAndActivationResumesIt) {
    RevealLaunch r;
    r.ready();
    auto drive = r.clock->drive([] { return false; }, r.prepare());
    r.advance(0.05);
    for (int i = 0; i < 13; ++i) r.advance(0.016);
    const double paused = *r.clock->elapsed.get();
    EXPECT_NEAR(paused, 208, 1e-6);
    r.launch.activity.setActive(false);
    r.advance(1);
    EXPECT_EQ(*r.clock->elapsed.get(), paused);
    EXPECT_TRUE(r.clock->active.get());

    r.launch.activity.setActive(true);  // the run starts over and continues from where it stopped
    EXPECT_EQ(r.preparations, 2);
    r.advance(0.05);
    EXPECT_EQ(*r.clock->elapsed.get(), paused);
    r.advance(0.016);
    EXPECT_NEAR(*r.clock->elapsed.get(), paused + 16, 1e-6);
    r.advance(1);
    EXPECT_FALSE(r.clock->active.get());
    EXPECT_FALSE(r.launch.boot().veilVisible.get());
}

TEST(InboxStartupClock, ReduceMotionEndsWithoutADissolve) {
    RevealLaunch r;
    r.ready();
    bool sawElapsed = false;
    auto watch = r.clock->elapsed.observe([&](const std::optional<double>& e) { sawElapsed |= e.has_value(); });
    auto drive = r.clock->drive([] { return true; }, r.prepare());
    r.advance(0.05);
    EXPECT_FALSE(sawElapsed);
    EXPECT_FALSE(r.clock->active.get());
    EXPECT_FALSE(r.launch.boot().veilVisible.get());
}

TEST(InboxStartupClock, HoldNeverLiftsAndTheVeilGoingTurnsTheClockOff) {
    RevealLaunch held({{"TAVIK_DREAM_HOLD", "1"}});
    held.ready();
    auto drive = held.clock->drive([] { return false; }, held.prepare());
    held.advance(60);
    EXPECT_EQ(held.preparations, 0);
    EXPECT_TRUE(held.clock->active.get());
    EXPECT_TRUE(held.launch.boot().veilVisible.get());  // neither the reveal nor the backstop lifts it
    EXPECT_TRUE(held.clock->holdsInbox());

    // The backstop lifting the veil mid-dissolve switches the clock off at once.
    RevealLaunch r;
    r.ready();
    auto driveR = r.clock->drive([] { return false; }, r.prepare());
    r.advance(0.05 + 0.1);
    ASSERT_TRUE(r.clock->elapsed.get());
    r.launch.boot().liftVeil();
    EXPECT_FALSE(r.clock->active.get());
    EXPECT_FALSE(r.clock->elapsed.get());
    r.advance(1);
    EXPECT_FALSE(r.clock->active.get());  // nothing turns it back on
}

// Each way a run stops early, and what it leaves behind.
TEST(InboxStartupClock, StopConditions) {
    struct Case {
        const char* name;
        std::function<void(RevealLaunch&)> arrange;  // before the run
        std::function<void(RevealLaunch&)> during;   // after the run started
        Stop stop;
    };
    const std::vector<Case> cases = {
        {"not active", [](RevealLaunch& r) { r.launch.boot().liftVeil(); }, {}, Stop::notActive},
        {"not ready", [](RevealLaunch&) {}, {}, Stop::notReady},
        {"application inactive", [](RevealLaunch& r) { r.launch.activity.setActive(false); }, {}, Stop::appInactive},
        {"held", [](RevealLaunch&) {}, {}, Stop::held},
        {"inactive while waiting for the status",
         [](RevealLaunch& r) {
             r.status = {false, false};
         },
         [](RevealLaunch& r) {
             r.clock->appIsActive.set(false);  // the clock alone, so no new run starts
             r.advance(0.05);
         },
         Stop::appInactive},
        {"cancelled while waiting for the status",
         [](RevealLaunch& r) {
             r.status = {false, false};
         },
         [](RevealLaunch& r) { r.clock->cancelReveal(); }, Stop::cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool held = c.stop == Stop::held;
        RevealLaunch r(held ? Environment{{"TAVIK_DREAM_HOLD", "1"}} : Environment{});
        c.arrange(r);
        if (c.stop != Stop::notReady) r.ready();
        const bool activeBefore = r.clock->active.get();
        r.clock->reveal(false, r.prepare());
        if (c.during) c.during(r);
        r.advance(1);
        EXPECT_EQ(r.preparations, 0);
        EXPECT_EQ(r.clock->active.get(), activeBefore);  // a stop leaves the clock as it was
        EXPECT_FALSE(r.clock->elapsed.get());
        EXPECT_TRUE(r.launch.boot().veilVisible.get() || c.stop == Stop::notActive);
        ASSERT_EQ(r.clock->stops().size(), 1u);
        EXPECT_EQ(r.clock->stops().front(), c.stop);
    }
}

TEST(InboxStartupMask, CellsOpenBetweenNinetyAndFourHundredMilliseconds) {
    for (const auto& [w, h] : std::vector<std::pair<double, double>>{{0, 0}, {6, 10}, {320, 44}, {1400, 900}}) {
        const auto grid = InboxStartupMaskGrid::of(w, h);
        const int cells = grid.columns * grid.rows;
        EXPECT_EQ(grid.openCount(0), 0) << w;
        EXPECT_EQ(grid.openCount(89.99), 0) << w;
        EXPECT_EQ(grid.openCount(400), cells) << w;
        if (cells > 100) EXPECT_LT(grid.openCount(250), cells) << w;  // still opening part way through
    }
    const auto none = InboxStartupMaskGrid::of(0, 0);
    EXPECT_EQ(none.columns * none.rows, 1);
    // Opening runs from the leading edge: the leading tenth opens well before the trailing tenth.
    const auto wide = InboxStartupMaskGrid::of(1200, 100);
    double lead = 0, trail = 0;
    for (int r = 0; r < wide.rows; ++r) {
        for (int c = 0; c < 20; ++c) lead += wide.threshold(c, r);
        for (int c = wide.columns - 20; c < wide.columns; ++c) trail += wide.threshold(c, r);
    }
    EXPECT_LT(lead + 100 * 20 * wide.rows, trail);
    EXPECT_EQ(InboxStartupMaskGrid::of(1200, 100).threshold(7, 3), wide.threshold(7, 3));  // same every launch
}

TEST(InboxStartupMask, PlaceholderLines) {
    struct Case {
        double height;
        bool media;
        int count;
        double lineHeight;
        double spacing;
    };
    for (const auto& c : std::vector<Case>{{44, false, 2, 12, 20},
                                           {16, false, 1, 12, 4},
                                           {8, false, 1, 8, 0},
                                           {0, false, 1, 0, 0},
                                           {30, true, 1, 30, 0}}) {
        const auto lines = InboxStartupPlaceholderLines::of(c.height, c.media);
        EXPECT_EQ(lines.count, c.count) << c.height;
        EXPECT_DOUBLE_EQ(lines.lineHeight, c.lineHeight) << c.height;
        EXPECT_DOUBLE_EQ(lines.spacing, c.spacing) << c.height;
    }
    const auto two = InboxStartupPlaceholderLines::of(44, false);
    EXPECT_DOUBLE_EQ(two.width(0, 100), 100);
    EXPECT_DOUBLE_EQ(two.width(1, 100), 76);
}

TEST(StartupSkeletonGeometry, ColumnsRailAndMessages) {
    EXPECT_EQ(StartupSkeletonGeometry::leadPanelWidth(1249), 310);
    EXPECT_EQ(StartupSkeletonGeometry::leadPanelWidth(1250), 340);
    EXPECT_EQ(StartupSkeletonGeometry::listWidth(1040), 260);
    EXPECT_EQ(StartupSkeletonGeometry::listWidth(900), 260);
    EXPECT_EQ(StartupSkeletonGeometry::listWidth(1200), 300);
    EXPECT_EQ(StartupSkeletonGeometry::listWidth(1360), 340);
    EXPECT_EQ(StartupSkeletonGeometry::listWidth(2000), 340);
    EXPECT_EQ(StartupSkeletonGeometry::columnHeight(43), 0);

    const auto compact = StartupRailMetrics::of(799, false, true);
    EXPECT_TRUE(compact.compact);
    EXPECT_EQ(compact.topPadding, 34);
    EXPECT_EQ(compact.worldRowHeight, 40);
    EXPECT_EQ(compact.worldSpacing, 2);
    const auto regular = StartupRailMetrics::of(800, false, false);
    EXPECT_EQ(regular.topPadding, 50);
    EXPECT_EQ(regular.worldRowHeight, 48);
    EXPECT_EQ(regular.worldSpacing, 6);
    EXPECT_EQ(regular.dividerWidth, 32);
    EXPECT_EQ(StartupRailMetrics::of(1200, true, true).topPadding, 22);

    EXPECT_EQ(StartupConversationMetrics::messageCount(300), 4);
    EXPECT_EQ(StartupConversationMetrics::messageCount(600), 7);
    EXPECT_EQ(StartupConversationMetrics::messageCount(880), 10);
    EXPECT_EQ(StartupConversationMetrics::messageCount(5000), 10);
    EXPECT_FALSE(StartupConversationMetrics::outgoing(3));
    EXPECT_TRUE(StartupConversationMetrics::outgoing(4));
    EXPECT_EQ(StartupConversationMetrics::bubbleWidth(188, true), 96);
    EXPECT_EQ(StartupConversationMetrics::secondLineWidth(100), 40);
}

}  // namespace
}  // namespace tavik
