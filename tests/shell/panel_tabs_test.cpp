// The lead panel's tab state over a manual scheduler and an activity clock
// that move together: the warm pass's pacing, its pauses while the user is
// busy, its restart for another lead, the deferred release of a new tab and
// the tab host's per-child decisions.
#include "core/shell/panel_tabs.h"
#include "core/shell/scroll_activity.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tavik {
namespace {

using Tabs = std::vector<PanelTab>;
constexpr PanelTab P = PanelTab::profile, T = PanelTab::timeline, C = PanelTab::calls, N = PanelTab::notes;

class PanelTabsTest : public ::testing::Test {
protected:
    PanelTabsTest()
        : tabs({scheduler, activity, [this] { return stored; }, [this] { return lead; },
                [this](const std::string& who) { return revisions[who]; }}) {
        tabs.onChange([this] { ++changes; });
    }

    // Moves the scheduler and the activity clock forward together, in
    // 10 ms steps, calling `during` at each step (a moving pointer).
    void pass(double seconds, const std::function<void()>& during = {}) {
        const int steps = static_cast<int>(seconds * 100 + 0.5);
        for (int i = 0; i < steps; ++i) {
            if (during) during();
            clock.advance(0.01);
            scheduler.advance(0.01);
        }
    }
    // Time (from now) at which `built` reaches `size`, or -1 within `limit`.
    double timeToBuild(size_t size, double limit, const std::function<void()>& during = {}) {
        for (double t = 0; t < limit; t += 0.01) {
            if (tabs.built().size() >= size) return t;
            pass(0.01, during);
        }
        return -1;
    }
    // A first appearance whose body releases itself.
    void appear() {
        tabs.appeared();
        tabs.releaseTab(tabs.tab());
        scheduler.advance(0);
    }

    ManualClock clock{1'000.0};
    ManualDelayScheduler scheduler;
    ScrollActivity activity{clock};
    std::string stored = "Profile";
    std::optional<std::string> lead = std::string("p1");
    std::map<std::string, std::int64_t> revisions{{"p1", 7}, {"p2", 11}};
    PanelTabs tabs;
    int changes = 0;
};

TEST_F(PanelTabsTest, StoredValuesSelectByTitleAndTheOldTeamName) {
    const std::vector<std::pair<std::string, PanelTab>> cases = {
        {"Profile", P}, {"Timeline", T}, {"Calls", C}, {"Team", N}, {"Notes", N}, {"notes", P}, {"", P}, {"Tags", P}};
    for (const auto& [value, want] : cases) {
        stored = value;
        EXPECT_EQ(tabs.tab(), want) << value;
    }
}

TEST_F(PanelTabsTest, AnIdlePassBuildsTheOtherTabsAtOneAndAHalfTwoAndTwoAndAHalfSeconds) {
    appear();
    EXPECT_EQ(tabs.built(), Tabs{P});
    EXPECT_EQ(tabs.shownTab(), P);

    pass(1.49);
    EXPECT_EQ(tabs.built(), Tabs{P});
    pass(0.02);
    EXPECT_EQ(tabs.built(), (Tabs{P, T}));
    pass(0.48);
    EXPECT_EQ(tabs.built().size(), 2u);
    pass(0.02);
    EXPECT_EQ(tabs.built(), (Tabs{P, T, C}));
    pass(0.5);
    EXPECT_EQ(tabs.built(), (Tabs{P, T, C, N}));
    // Each tab is built for the lead at its revision of the moment; the
    // pass ends with its next step.
    for (PanelTab t : {T, C, N}) {
        EXPECT_EQ(tabs.leadOf().at(t), "p1");
        EXPECT_EQ(tabs.frozen().at(t), 7);
    }
    pass(0.5);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(PanelTabsTest, AMovingPointerHoldsThePassAndItResumesSoonAfterRest) {
    appear();
    const auto moving = [this] { activity.pointerMoved(); };
    EXPECT_EQ(timeToBuild(2, 5.0, moving), -1);
    EXPECT_EQ(tabs.built(), Tabs{P});
    EXPECT_EQ(scheduler.pending(), 1u);  // still checking

    // At rest: the pointer window closes after 0.6 s and the next check
    // comes at most 0.5 s later.
    const double resumed = timeToBuild(2, 5.0);
    EXPECT_GE(resumed, 0.6);
    EXPECT_LE(resumed, 1.11);

    // A scroll holds it for only 0.12 s.
    activity.moved();
    EXPECT_LE(timeToBuild(3, 5.0), 0.51);
}

TEST_F(PanelTabsTest, ALeadChangeDropsThePendingStepAndStartsAgainLater) {
    appear();
    pass(1.0);
    lead = "p2";
    tabs.leadChanged("p2");
    EXPECT_TRUE(tabs.frozen().empty());
    EXPECT_EQ(tabs.leadOf().at(P), "p2");  // the visible tab at once

    // The old pass's step at 1.5 s finds a newer generation and stops.
    pass(1.49);
    EXPECT_EQ(tabs.built(), Tabs{P});
    pass(0.02);
    EXPECT_EQ(tabs.built(), (Tabs{P, T}));
    EXPECT_EQ(tabs.leadOf().at(T), "p2");
    EXPECT_EQ(tabs.frozen().at(T), 11);
}

TEST_F(PanelTabsTest, HiddenBodiesOfTheOldLeadAreRepointedOnePerStep) {
    appear();
    pass(3.0);
    ASSERT_EQ(tabs.built().size(), 4u);
    lead = "p2";
    tabs.leadChanged("p2");
    for (PanelTab t : {T, C, N}) {
        const auto c = tabs.child(t, true);
        EXPECT_EQ(c.lead, "p1");
        EXPECT_FALSE(c.current);
        EXPECT_FALSE(c.visible);
        EXPECT_FALSE(c.released);
    }
    pass(1.51);
    EXPECT_EQ(tabs.leadOf().at(T), "p2");
    EXPECT_EQ(tabs.leadOf().at(C), "p1");
    pass(1.0);
    EXPECT_EQ(tabs.leadOf().at(N), "p2");
}

TEST_F(PanelTabsTest, ANewTabShowsOnlyAfterItsReleaseOnALaterTurn) {
    appear();
    stored = "Calls";
    tabs.tabChanged(P, C);
    EXPECT_EQ(tabs.frozen().at(P), 7);
    EXPECT_EQ(tabs.tabStack(), (Tabs{P, C}));
    EXPECT_EQ(tabs.visibleTab(), P);

    // The Calls body comes on screen and releases itself, but only on a
    // later turn; until then Profile stays in front.
    tabs.releaseTab(C);
    EXPECT_EQ(tabs.visibleTab(), P);
    EXPECT_TRUE(tabs.child(P, true).visible);
    EXPECT_FALSE(tabs.child(C, true).visible);
    scheduler.advance(0);
    EXPECT_EQ(tabs.visibleTab(), C);
    EXPECT_TRUE(tabs.child(C, true).visible);
    EXPECT_EQ(tabs.child(C, true).stacking, 2);

    // The pass this release starts builds what is missing in tab order.
    pass(1.51);
    EXPECT_EQ(tabs.built(), (Tabs{P, T}));
    pass(0.5);
    EXPECT_EQ(tabs.built(), (Tabs{P, T, C}));
}

TEST_F(PanelTabsTest, AReleaseForATabNoLongerSelectedDoesNothing) {
    appear();
    stored = "Calls";
    tabs.tabChanged(P, C);
    tabs.releaseTab(C);
    stored = "Profile";  // left again before the turn ended
    scheduler.advance(0);
    EXPECT_EQ(tabs.shownTab(), P);
}

TEST_F(PanelTabsTest, HiddenTabsKeepTheirFrozenRevisionWhileTheVisibleOneFollows) {
    appear();
    pass(2.0);  // Timeline built at 7
    revisions["p1"] = 8;
    const auto shown = tabs.child(P, true);
    EXPECT_EQ(shown.key, "Profile|p1|8");
    EXPECT_EQ(tabs.child(T, true).key, "Timeline|p1|7");
    EXPECT_FALSE(tabs.child(T, true).visible);
    EXPECT_EQ(tabs.child(T, true).stacking, 1);
}

TEST_F(PanelTabsTest, OnlyTheShownCurrentTabIsReleasedAndNeverInAParkedRoom) {
    appear();
    pass(2.0);
    EXPECT_TRUE(tabs.child(P, std::nullopt).released);
    EXPECT_TRUE(tabs.child(P, true).released);
    EXPECT_FALSE(tabs.child(P, false).released);
    EXPECT_FALSE(tabs.child(T, true).released);  // current, but another tab is shown
}

TEST_F(PanelTabsTest, WithoutALeadAPendingStepStops) {
    appear();
    lead.reset();
    pass(3.0);
    EXPECT_EQ(tabs.built(), Tabs{P});
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(PanelTabsTest, PendingWorkOutlivingTheTabsDoesNothing) {
    ManualDelayScheduler later;
    {
        PanelTabs gone({later, activity, [] { return std::string("Profile"); },
                        [] { return std::optional<std::string>("p1"); }, [](const std::string&) { return 1; }});
        gone.appeared();
        gone.releaseTab(P);
        gone.warm();
    }
    later.advance(5);
    EXPECT_EQ(later.pending(), 0u);
}

}  // namespace
}  // namespace tavik
