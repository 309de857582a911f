#include "core/shell/world_routing.h"

#include "core/shell/resident_layout.h"
#include "core/shell/shell_model.h"
#include "core/shell/workspace_root_handlers.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"

#include <gtest/gtest.h>

using namespace tavik;

namespace {

// The routing of a workspace where every world is offered, on virtual time.
struct RoutingBench {
    ShellModel shell{"inbox"};
    ManualDelayScheduler clock;
    Subscribers<> inbox;
    bool holds = false;
    std::vector<OSWorld> builtSlots;
    WorldRouting routing;

    explicit RoutingBench(std::string start = "inbox") : routing(shell, clock, inbox, options()) {
        shell.offeredWorlds = [] {
            return std::vector<OSWorld>(OSWorld::navigationOrder().begin(), OSWorld::navigationOrder().end());
        };
        shell.osSection.set(start);
        // A slot comes on screen as soon as it is built, as the view does.
        routing.onBuilt = [this](OSWorld w) {
            builtSlots.push_back(w);
            routing.gate(w);
            routing.slotAppeared(w);
        };
    }
    WorldRouting::Options options() {
        WorldRouting::Options o;
        o.holdsInbox = [this] { return holds; };
        return o;
    }
    // Runs what is due on the next main-thread turn.
    void turn() { clock.advance(0); }
    void go(const std::string& key) { routing.select(key); }
};

}  // namespace

TEST(WorldRoutingTest, FirstAppearanceCommitsTheSectionOnTheNextTurn) {
    RoutingBench bench;
    bench.shell.osSection.set("team");
    bench.routing.appear();
    // Nothing committed yet: every world counts as showing.
    EXPECT_FALSE(bench.routing.shown());
    EXPECT_TRUE(bench.routing.showing(OSWorld::inbox));
    EXPECT_TRUE(bench.routing.showing(OSWorld::team));
    EXPECT_EQ(bench.routing.built(), std::vector<OSWorld>{OSWorld::team});
    bench.turn();
    EXPECT_EQ(bench.routing.shown(), OSWorld::team);
    EXPECT_FALSE(bench.routing.showing(OSWorld::inbox));
}

TEST(WorldRoutingTest, SwitchingTwiceWithinOneTurnCommitsOnlyTheLastAndParksTheDepartingWorldLater) {
    RoutingBench bench;
    bench.routing.appear();
    bench.turn();
    ASSERT_EQ(bench.routing.shown(), OSWorld::inbox);

    std::vector<std::optional<OSWorld>> shownSeen;
    Subscription watch = bench.routing.changed().add([&] { shownSeen.push_back(bench.routing.shown()); });
    bench.go("team");
    bench.go("pipeline");
    bench.go("calendar");
    // The inbox stays drawn as departing until the next world is committed.
    EXPECT_EQ(bench.routing.departing(), OSWorld::inbox);
    EXPECT_TRUE(bench.routing.showing(OSWorld::inbox));
    EXPECT_FALSE(bench.routing.showing(OSWorld::calendar));
    bench.turn();
    EXPECT_EQ(bench.routing.shown(), OSWorld::calendar);
    for (const auto& s : shownSeen) EXPECT_TRUE(!s || *s == OSWorld::inbox || *s == OSWorld::calendar);
    EXPECT_FALSE(bench.routing.showing(OSWorld::inbox));
    EXPECT_EQ(bench.routing.departing(), OSWorld::inbox);

    bench.clock.advance(0.31);
    EXPECT_EQ(bench.routing.departing(), OSWorld::inbox);
    bench.clock.advance(0.01);
    EXPECT_FALSE(bench.routing.departing());
    EXPECT_EQ(bench.clock.pending(), 0u);
}

TEST(WorldRoutingTest, ParkedWorldsMissInboxNoticesAndHearOneOnReopening) {
    RoutingBench bench;
    bench.routing.appear();
    bench.turn();
    bench.go("team");
    bench.turn();
    auto team = bench.routing.gate(OSWorld::team);
    int heard = 0;
    Subscription watch = team->objectWillChange().add([&] { ++heard; });
    bench.inbox.notify();
    EXPECT_EQ(heard, 1);

    bench.go("pipeline");
    bench.turn();
    // Committed: the team world is departing but no longer drawn, so its gate is shut.
    EXPECT_FALSE(team->isOpen());
    bench.clock.advance(WorldRouting::kParkDelay);
    for (int i = 0; i < 5; ++i) bench.inbox.notify();
    EXPECT_EQ(heard, 1);

    bench.go("team");
    // Chosen again: live at once, with one notice for everything it missed.
    EXPECT_TRUE(team->isOpen());
    EXPECT_EQ(heard, 2);
    bench.turn();
    EXPECT_EQ(bench.routing.shown(), OSWorld::team);
    // Built once only.
    EXPECT_EQ(std::count(bench.routing.built().begin(), bench.routing.built().end(), OSWorld::team), 1);

    // Settings closes every gate; closing it opens the current world again.
    bench.shell.settingsOpen.set(true);
    EXPECT_FALSE(team->isOpen());
    EXPECT_FALSE(bench.routing.roomActive(OSWorld::team));
    bench.shell.settingsOpen.set(false);
    EXPECT_TRUE(team->isOpen());
}

TEST(WorldRoutingTest, TransientRoomsNeverHoldTheInboxOrAnalyticsAndKeepFirstVisitOrder) {
    RoutingBench bench;
    bench.routing.appear();
    bench.turn();
    for (const char* key : {"links", "analytics", "team", "inbox", "links", "analytics", "payments"}) {
        bench.go(key);
        const auto rooms = bench.routing.transientRooms();
        EXPECT_EQ(std::count(rooms.begin(), rooms.end(), OSWorld::inbox), 0) << key;
        EXPECT_EQ(std::count(rooms.begin(), rooms.end(), OSWorld::analytics), 0) << key;
        for (OSWorld w : rooms) EXPECT_EQ(std::count(rooms.begin(), rooms.end(), w), 1) << key;
        bench.turn();
    }
    EXPECT_EQ(bench.routing.transientRooms(), (std::vector<OSWorld>{OSWorld::links, OSWorld::team, OSWorld::payments}));
    EXPECT_TRUE(bench.routing.analyticsBuilt());
    // The analytics slot was made once, on the first visit.
    EXPECT_EQ(std::count(bench.builtSlots.begin(), bench.builtSlots.end(), OSWorld::analytics), 1);
}

TEST(WorldRoutingTest, SelectionFollowsTheRevealSettingsAndTheShellsFallback) {
    RoutingBench bench;
    bench.routing.appear();
    bench.turn();
    bench.go("team");
    EXPECT_EQ(bench.routing.selection(), "team");
    bench.shell.settingsOpen.set(true);
    EXPECT_EQ(bench.routing.selection(), "settings");
    bench.holds = true;
    EXPECT_EQ(bench.routing.selection(), "inbox");
    EXPECT_TRUE(bench.routing.showing(OSWorld::inbox));
    EXPECT_FALSE(bench.routing.showing(OSWorld::team));
    bench.holds = false;

    // Choosing a row closes settings first.
    bench.go("calendar");
    EXPECT_FALSE(bench.shell.settingsOpen.get());
    EXPECT_EQ(bench.routing.section(), OSWorld::calendar);

    // A key that names no world lands on the first world offered.
    bench.shell.offeredWorlds = [] { return std::vector<OSWorld>{OSWorld::pipeline, OSWorld::team}; };
    bench.go("nowhere");
    EXPECT_EQ(bench.shell.osSection.get(), "pipeline");
    EXPECT_EQ(bench.routing.section(), OSWorld::pipeline);
    bench.turn();
    EXPECT_EQ(bench.routing.shown(), OSWorld::pipeline);
}

TEST(WorldRoutingTest, RowsCountsAndLaunchReadiness) {
    RoutingBench bench;
    bench.routing.setInboxCount(4);
    bench.routing.setMentions(0);
    // Without a connected Instagram account the inbox shows no number.
    EXPECT_FALSE(bench.routing.count(OSWorld::inbox));
    EXPECT_FALSE(bench.routing.count(OSWorld::team));
    bench.routing.setMentions(2);
    const RoomSection team = bench.routing.row(OSWorld::team);
    EXPECT_EQ(team.id, "team");
    EXPECT_EQ(team.title, "Team");
    EXPECT_EQ(team.count, 2);
    EXPECT_EQ(bench.routing.rows().size(), OSWorld::navigationOrder().size());

    EXPECT_TRUE(bench.routing.launchReady(true));  // the inbox is the section
    bench.go("team");
    EXPECT_FALSE(bench.routing.launchReady(true));
    EXPECT_TRUE(bench.routing.launchReady(false));
}

TEST(ResidentLayoutTest, ParkedViewsKeepTheirLastActiveSize) {
    ResidentLayout parkedFromStart(false);
    parkedFromStart.appeared({800, 600});
    EXPECT_EQ(parkedFromStart.frame({1200, 900}), (ResidentSize{800, 600}));

    ResidentLayout layout(true);
    layout.appeared({800, 600});
    EXPECT_EQ(layout.frame({1000, 700}), (ResidentSize{1000, 700}));
    layout.setActive(false, {1000, 700});
    EXPECT_EQ(layout.frame({1400, 900}), (ResidentSize{1000, 700}));
    layout.setActive(true, {1400, 900});
    EXPECT_EQ(layout.frame({1400, 900}), (ResidentSize{1400, 900}));
    EXPECT_EQ(layout.frame({-5, 20}), (ResidentSize{0, 20}));
}

TEST(WorkspaceRootHandlersTest, NotificationsOpenConversationsCalendarAndCards) {
    ShellModel shell{"team"};
    shell.offeredWorlds = [] {
        return std::vector<OSWorld>(OSWorld::navigationOrder().begin(), OSWorld::navigationOrder().end());
    };
    WorkspaceInbox inbox;
    NotificationCenter center;
    std::vector<std::string> automations{"a2", "a1"};
    WorkspaceRootServices services;
    services.liveAutomationIds = [&] { return automations; };
    WorkspaceRootHandlers handlers(shell, inbox, services, center);

    center.post(workspace::inboxOpenThread, {{workspace::kObjectKey, ""}});
    EXPECT_EQ(shell.osSection.get(), "team");
    EXPECT_EQ(inbox.filterClears, 0);
    center.post(workspace::inboxOpenThread, {{workspace::kObjectKey, "ig:42"}, {"tab", "Team"}});
    EXPECT_EQ(shell.osSection.get(), "inbox");
    EXPECT_EQ(inbox.selectedId, "ig:42");
    EXPECT_EQ(inbox.panelTab, "Team");
    EXPECT_EQ(inbox.filterClears, 1);
    EXPECT_EQ(inbox.reloads, 1);

    center.post(workspace::calendarOpenDay, {{workspace::kObjectKey, "0"}});
    EXPECT_EQ(shell.osSection.get(), "calendar");
    EXPECT_EQ(inbox.calendarJump, 0);
    center.post(workspace::calendarOpenDay, {{workspace::kObjectKey, "1700000000"}});
    EXPECT_EQ(inbox.calendarJump, 1700000000);

    // Without an id the newest automation's card shows; an unknown id shows none.
    center.post(workspace::automationsLiveCard);
    EXPECT_EQ(handlers.liveCard(), "a2");
    center.post(workspace::automationsLiveCard, {{workspace::kObjectKey, "gone"}});
    EXPECT_FALSE(handlers.liveCard());
    automations.clear();
    center.post(workspace::automationsLiveCard);
    EXPECT_FALSE(handlers.liveCard());

    center.post(workspace::automationsImported, {{workspace::kObjectKey, "{\"name\":\"Welcome\"}"}});
    EXPECT_TRUE(handlers.importReport());
    center.post(workspace::automationsImported);
    EXPECT_FALSE(handlers.importReport());

    center.post("tavik.ask.open");
    EXPECT_EQ(shell.osSection.get(), "ask");
}

TEST(WorkspaceRootHandlersTest, StartUpWorkRunsOncePerKeyAndMissingPiecesAreNoted) {
    ShellModel shell;
    WorkspaceInbox inbox;
    NotificationCenter center;
    std::vector<std::string> loads;
    int refreshes = 0;
    WorkspaceRootServices services;
    services.refreshOrganisation = [&] { ++refreshes; };
    services.loadPayments = [&](const std::string& key) { loads.push_back(key); };
    WorkspaceRootHandlers handlers(shell, inbox, services, center);
    handlers.started("team|a@b.c", "owner");
    handlers.started("team|a@b.c", "owner");
    handlers.started("team|a@b.c", "manager");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(loads, (std::vector<std::string>{"team|a@b.c|owner", "team|a@b.c|manager"}));
    // No Instagram connection yet: never asks to connect.
    EXPECT_FALSE(handlers.askingConnect());
    bool prepared = false;
    handlers.prepareChats([&] { prepared = true; });
    EXPECT_TRUE(prepared);
}
