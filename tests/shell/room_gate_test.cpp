#include "core/shell/room_gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavik {
namespace {

// Counts the notices one gate sends, the way a view that observes it would.
struct RoomGateListener {
    explicit RoomGateListener(const std::shared_ptr<RoomGate>& gate)
        : sub(gate->objectWillChange().add([this] { ++heard; })) {}
    int heard = 0;
    Subscription sub;
};

TEST(RoomGate, ClosedGateCollectsChangesIntoOneNoticeOnOpening) {
    // Each step: 'c' an inbox change, 'o' open, 'x' close. After each step
    // the listener's running count of notices is the matching digit.
    struct Case {
        const char* name;
        bool open;
        const char* steps;
        const char* heard;
    };
    const Case cases[] = {
        {"ten changes while closed, one notice on opening, none on opening again", false, "ccccccccccoo",
         "000000000011"},
        {"an open gate passes each change at once", true, "ccc", "123"},
        {"opening an open gate or closing a closed one sends nothing", true, "oxx", "000"},
        {"closed with no change, then opened: no notice", false, "oxo", "000"},
        {"closing never notifies, even after passing changes", true, "ccxo", "1222"},
        {"a replay clears the miss, so the next close-open round is clean", false, "coxoxco", "0111112"},
        {"changes while open are not saved up for a later reopening", true, "cxo", "111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Subscribers<> inbox;
        auto gate = RoomGate::make(inbox, c.open);
        EXPECT_EQ(gate->isOpen(), c.open);
        RoomGateListener view(gate);
        const std::string steps = c.steps;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == 'c') inbox.notify();
            if (steps[i] == 'o') gate->set(true);
            if (steps[i] == 'x') gate->set(false);
            EXPECT_EQ(view.heard, c.heard[i] - '0') << "after step " << i << " '" << steps[i] << "'";
        }
    }
}

TEST(RoomGate, SubscriptionLastsAsLongAsTheGateNotTheInbox) {
    Subscribers<> inbox;
    std::weak_ptr<RoomGate> weak;
    {
        auto gate = RoomGate::make(inbox, true);
        weak = gate;
        EXPECT_FALSE(inbox.empty());
    }
    // The inbox held the gate only weakly: letting go of the last holder ends
    // the gate and its subscription.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(inbox.empty());
    inbox.notify();

    // A gate that outlives the inbox simply hears nothing more.
    std::shared_ptr<RoomGate> orphan;
    {
        Subscribers<> gone;
        orphan = RoomGate::make(gone, false);
        gone.notify();
    }
    RoomGateListener view(orphan);
    orphan->set(true);
    EXPECT_EQ(view.heard, 1);
}

TEST(RoomGates, ParkedWorldsGetNoInboxNotices) {
    Subscribers<> inbox;
    RoomGates gates;
    OSWorld current = OSWorld::inbox;
    auto inboxGate = gates.gate(OSWorld::inbox, inbox, true);
    RoomGateListener inboxView(inboxGate);
    // The team world is built, then the user goes back to the inbox.
    current = OSWorld::team;
    auto teamGate = gates.gate(OSWorld::team, inbox, false);
    gates.sync([&](OSWorld w) { return w == current; });
    RoomGateListener teamView(teamGate);
    current = OSWorld::inbox;
    gates.sync([&](OSWorld w) { return w == current; });
    EXPECT_TRUE(inboxGate->isOpen());
    EXPECT_FALSE(teamGate->isOpen());

    for (int i = 0; i < 25; ++i) inbox.notify();
    EXPECT_EQ(inboxView.heard, 25);
    EXPECT_EQ(teamView.heard, 0);

    // Showing the team world replays its misses once; the inbox world, now
    // parked, hears nothing of the changes that follow.
    current = OSWorld::team;
    gates.sync([&](OSWorld w) { return w == current; });
    EXPECT_EQ(teamView.heard, 1);
    EXPECT_EQ(inboxView.heard, 25);
    inbox.notify();
    EXPECT_EQ(teamView.heard, 2);
    EXPECT_EQ(inboxView.heard, 25);

    // A sync that changes nothing sends nothing.
    gates.sync([&](OSWorld w) { return w == current; });
    EXPECT_EQ(teamView.heard, 2);
    EXPECT_EQ(inboxView.heard, 25);
}

TEST(RoomGates, GetOrMakeKeepsTheFirstGateAndSyncVisitsOnlyBuiltWorlds) {
    Subscribers<> inbox;
    RoomGates gates;
    auto pipeline = gates.gate(OSWorld::pipeline, inbox, false);
    inbox.notify();
    auto again = gates.gate(OSWorld::pipeline, inbox, true);
    EXPECT_EQ(again, pipeline);
    EXPECT_FALSE(again->isOpen()) << "the open argument of a later ask is ignored";
    gates.gate(OSWorld::calendar, inbox, true);

    std::vector<std::string> asked;
    gates.sync([&](OSWorld w) {
        asked.emplace_back(w.rawValue());
        return w == OSWorld::pipeline;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"pipeline", "calendar"}));
    EXPECT_TRUE(pipeline->isOpen());
    EXPECT_FALSE(gates.gate(OSWorld::calendar, inbox, true)->isOpen());
}

// Lead gates for A, B, C and the empty key, each with a listener; every gate
// has missed one inbox change while closed.
struct LeadGatesFixture {
    LeadGatesFixture() {
        for (const char* key : {"A", "B", "C", ""}) {
            made.push_back(gates.gate(key, inbox, false));
            views.push_back(std::make_unique<RoomGateListener>(made.back()));
        }
        inbox.notify();
    }
    int heard(std::size_t i) const { return views[i]->heard; }

    Subscribers<> inbox;
    LeadGates gates;
    std::vector<std::shared_ptr<RoomGate>> made;
    std::vector<std::unique_ptr<RoomGateListener>> views;
};

TEST(LeadGates, SyncOpensOnlyTheSelectedGateWhileActiveAndDropsWhatIsNotKept) {
    struct Case {
        const char* name;
        const char* open;
        std::set<std::string> keep;
        bool active;
        // For A, B, C and the empty key: 'o' open, 'x' closed, '-' dropped.
        const char* after;
        // Which of them replayed their miss.
        const char* replayed;
    };
    const Case cases[] = {
        {"A selected, A and B kept, on screen", "A", {"A", "B"}, true, "ox-x", "1000"},
        {"the same while the inbox world is parked", "A", {"A", "B"}, false, "xx-x", "0000"},
        {"the selected key stays though not kept", "C", {"A"}, true, "x-ox", "0010"},
        {"nothing selected opens the empty key", "", {"B"}, true, "-x-o", "0001"},
        {"an empty keep list still keeps the selected and the empty key", "B", {}, false, "-x-x", "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LeadGatesFixture f;
        f.gates.sync(c.open, c.keep, c.active);
        const std::string states = c.after;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string key = i < 3 ? std::string(1, static_cast<char>('A' + i)) : std::string();
            SCOPED_TRACE("key '" + key + "'");
            EXPECT_EQ(f.gates.contains(key), states[i] != '-');
            if (states[i] != '-') EXPECT_EQ(f.made[i]->isOpen(), states[i] == 'o');
            EXPECT_EQ(f.heard(i), c.replayed[i] - '0');
        }
    }
}

TEST(LeadGates, DroppedGateDiesWithItsLastHolderAndComesBackClean) {
    LeadGatesFixture f;
    std::weak_ptr<RoomGate> oldC = f.made[2];
    f.gates.sync("A", {"A"}, true);
    EXPECT_FALSE(f.gates.contains("C"));
    // The view still holding the dropped gate keeps it alive; once it lets
    // go, the gate and its subscription end.
    f.views[2].reset();
    f.made[2].reset();
    EXPECT_TRUE(oldC.expired());

    // Asked for again, the key gets a new gate that did not see the old miss.
    auto fresh = f.gates.gate("C", f.inbox, false);
    RoomGateListener view(fresh);
    fresh->set(true);
    EXPECT_EQ(view.heard, 0);

    // Closing it sends nothing, and a sync that changes nothing sends no
    // notice at all.
    f.gates.sync("A", {"A", "C"}, true);
    f.gates.sync("A", {"A", "C"}, true);
    EXPECT_EQ(f.heard(0), 1);
    EXPECT_EQ(view.heard, 0);
}

}  // namespace
}  // namespace tavik
