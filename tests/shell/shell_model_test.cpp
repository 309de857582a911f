#include "core/shell/shell_model.h"
#include "core/health/trail.h"
#include "core/shell/settings_section.h"
#include "core/store/usage_counters.h"
#include "core/team/os_world.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tavik::OSWorld;
using tavik::SettingsSection;
using tavik::ShellModel;
using tavik::ShellRect;
using tavik::Subscription;

namespace {

using Texts = std::vector<std::string>;

Texts worldKeys(const std::vector<OSWorld>& worlds) {
    Texts keys;
    for (OSWorld world : worlds) keys.emplace_back(world.rawValue());
    return keys;
}

Texts sectionKeys(const std::vector<SettingsSection>& sections) {
    Texts keys;
    for (SettingsSection section : sections) keys.emplace_back(section.id());
    return keys;
}

// A shell whose offered worlds follow a role the test sets, with a log of the
// screens reported and of the sections its views heard.
struct NavigationRig {
    explicit NavigationRig(std::string section) : shell(std::move(section)) {
        shell.offeredWorlds = [this] { return OSWorld::forRole(role, automationsPermitted); };
        shell.reportScreen = [this](const std::string& screen) { screens.push_back(screen); };
        heardWatch = shell.osSection.observe([this](const std::string& section) { heard.push_back(section); });
    }
    std::string role = "owner";
    bool automationsPermitted = true;
    ShellModel shell;
    Texts screens;
    Texts heard;
    Subscription heardWatch;
};

// Every report the panels make, in order.
struct PanelRig {
    PanelRig() {
        tavik::MainThread::drain();
        shell.onSettingsOpenChanged = [this](bool open) { log.push_back(open ? "settings:open" : "settings:closed"); };
        shell.onPaletteOpenChanged = [this](bool open) { log.push_back(open ? "palette:open" : "palette:closed"); };
        shell.onWorldCoverChanged = [this](bool covering) { log.push_back(covering ? "cover:on" : "cover:off"); };
        shell.onMascotHiddenChanged = [this](bool hidden) { log.push_back(hidden ? "mascot:hidden" : "mascot:shown"); };
        shell.onChatAudienceHidden = [this](bool hidden) {
            log.push_back(hidden ? "audience:hidden" : "audience:shown");
        };
    }
    ~PanelRig() { ShellModel::roomWarmupActive = false; }
    std::int64_t askCount() const { return tavik::UsageCounters::shared().count("opened.askworld"); }
    // The latest breadcrumb without its "HH:mm:ss " stamp.
    std::string lastCrumb() const {
        auto items = tavik::Trail::shared().items();
        return items.empty() || items.back().size() < 9 ? "" : items.back().substr(9);
    }
    // The five open flags, settings first.
    Texts openWorlds() const {
        Texts open;
        if (shell.settingsOpen.get()) open.push_back("settings");
        if (shell.mythosInterviewOpen.get()) open.push_back("mythos");
        if (shell.beliefsOpen.get()) open.push_back("beliefs");
        if (shell.adminOpen.get()) open.push_back("admin");
        if (shell.askOpen.get()) open.push_back("ask");
        return open;
    }

    tavik::test::TempHome home;
    ShellModel shell;
    Texts log;
};

}  // namespace

TEST(ShellModelLaunch, SectionComesFromTheArgumentAfterTheFlag) {
    const struct {
        Texts arguments;
        std::string section;
    } cases[] = {
        {{"tavik", "-tavik.section", "calendar"}, "calendar"},
        {{"tavik", "-tavik.section"}, "inbox"},
        {{"tavik"}, "inbox"},
        {{}, "inbox"},
        {{"tavik", "-tavik.section", "team", "-tavik.section", "links"}, "team"},
        {{"tavik", "--tavik.section", "team"}, "inbox"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellModel::launchSectionFrom(c.arguments), c.section) << ::testing::PrintToString(c.arguments);
    }
}

TEST(ShellModelLaunch, InitialSectionSkipsTheRuleUntilTheFirstSet) {
    NavigationRig rig("brain");
    EXPECT_EQ(rig.shell.osSection.get(), "brain");
    EXPECT_TRUE(rig.screens.empty());
    rig.shell.osSection.set("brain");  // equal, but the rule runs on every set
    EXPECT_EQ(rig.shell.osSection.get(), "analytics");
    EXPECT_EQ(rig.screens, Texts{"Analytics"});
    EXPECT_EQ(rig.shell.visits(), (Texts{"brain", "analytics"}));
}

TEST(ShellModelNavigation, DisallowedKeysFallBackToTheFirstOfferedWorld) {
    const struct {
        const char* role;
        bool automations;
        const char* from;
        const char* to;
        const char* lands;
        Texts screens;  // empty: nothing reported, no view told
    } cases[] = {
        {"owner", true, "inbox", "payments", "payments", {"Revenue"}},
        {"owner", true, "inbox", "brain", "analytics", {"Analytics"}},
        {"owner", true, "analytics", "brain", "analytics", {"Analytics"}},
        {"owner", true, "inbox", "Inbox", "analytics", {"Analytics"}},
        {"owner", true, "inbox", "", "analytics", {"Analytics"}},
        {"owner", true, "inbox", "inbox", "inbox", {}},
        {"setter", false, "inbox", "automations", "analytics", {"Analytics"}},
        {"closer", true, "team", "automations", "analytics", {"Analytics"}},
        {"setter", false, "inbox", "ask", "ask", {"Tavik"}},
        {"setter", false, "inbox", "settings", "settings", {"Settings"}},
        {"manager", true, "inbox", "automations", "automations", {"Automations"}},
        {"manager", false, "inbox", "automations", "analytics", {"Analytics"}},
        // Still on a world the person has lost: the same set moves them.
        {"setter", false, "automations", "automations", "analytics", {"Analytics"}},
    };
    for (const auto& c : cases) {
        NavigationRig rig(c.from);
        rig.role = c.role;
        rig.automationsPermitted = c.automations;
        rig.shell.osSection.set(c.to);
        const std::string label = std::string(c.role) + " " + c.from + " -> '" + c.to + "'";
        EXPECT_EQ(rig.shell.osSection.get(), c.lands) << label;
        EXPECT_EQ(rig.screens, c.screens) << label;
        // Views hear only where the set ends, never the refused key.
        EXPECT_EQ(rig.heard, c.lands == std::string(c.from) ? Texts{} : Texts{c.lands}) << label;
    }
}

TEST(ShellModelNavigation, ANewRoleShowsAtTheNextSetAndAnEmptyListMeansInbox) {
    NavigationRig rig("automations");
    rig.role = "manager";
    rig.shell.osSection.set("automations");
    EXPECT_EQ(rig.shell.osSection.get(), "automations");
    rig.automationsPermitted = false;  // the access snapshot withdrew it
    rig.shell.osSection.set("automations");
    EXPECT_EQ(rig.shell.osSection.get(), "analytics");

    rig.shell.offeredWorlds = [] { return std::vector<OSWorld>{}; };
    rig.shell.osSection.set("team");
    EXPECT_EQ(rig.shell.osSection.get(), "inbox");
    EXPECT_EQ(rig.screens, (Texts{"Analytics", "Inbox"}));
}

TEST(ShellModelNavigation, AskSectionIsNotTheAskPanel) {
    NavigationRig rig("team");
    rig.shell.settingsOpen.set(true);
    rig.shell.adminOpen.set(true);  // raising admin closes settings
    rig.shell.setAskOpen(true, __FILE__, __LINE__);
    EXPECT_EQ(rig.shell.osSection.get(), "ask");
    EXPECT_FALSE(rig.shell.adminOpen.get());
    EXPECT_FALSE(rig.shell.askOpen.get());
    EXPECT_EQ(rig.screens, Texts{"Tavik"});
}

TEST(OSWorldCatalogue, KeysAndWorldsByRole) {
    EXPECT_EQ(OSWorld::allCases().size(), 10u);
    EXPECT_EQ(OSWorld::allCases().front(), OSWorld::inbox);
    EXPECT_EQ(OSWorld::allCases().back(), OSWorld::settings);
    for (const char* bad : {"Settings", " inbox", "", "brain"}) EXPECT_FALSE(OSWorld::fromRawValue(bad)) << bad;
    for (OSWorld world : OSWorld::allCases()) EXPECT_EQ(OSWorld::fromRawValue(world.rawValue()), world);

    const Texts eight = {"analytics", "inbox", "team", "pipeline", "automations", "calendar", "payments", "links"};
    const Texts seven = {"analytics", "inbox", "team", "pipeline", "calendar", "payments", "links"};
    const struct {
        const char* role;
        bool automations;
        const Texts& worlds;
    } cases[] = {
        {"owner", true, eight},  {"manager", true, eight}, {"manager", false, seven},   {"setter", true, seven},
        {"closer", true, seven}, {"both", true, seven},    {"unverified", true, seven}, {"Owner", true, seven},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(worldKeys(OSWorld::forRole(c.role, c.automations)), c.worlds) << c.role << " " << c.automations;
    }
}

TEST(SettingsSectionCatalogue, SectionsByRoleAndTheirFaces) {
    const Texts all = {"profile", "feel",      "workspace", "assignments", "connections",
                       "mythos",  "referrals", "support",   "about"};
    const Texts manager = {"profile", "feel", "workspace", "mythos", "referrals", "support", "about"};
    const Texts member = {"profile", "feel", "workspace", "referrals", "support", "about"};
    const struct {
        const char* role;
        const Texts& sections;
    } cases[] = {
        {"owner", all},     {"manager", manager}, {"setter", member},
        {"closer", member}, {"both", member},     {"unverified", member},
    };
    for (const auto& c : cases) EXPECT_EQ(sectionKeys(SettingsSection::forRole(c.role)), c.sections) << c.role;
    EXPECT_EQ(sectionKeys(
                  std::vector<SettingsSection>(SettingsSection::allCases().begin(), SettingsSection::allCases().end())),
              all);

    const SettingsSection support = SettingsSection::support;
    EXPECT_EQ(support.glyph(), "questionmark.circle");
    EXPECT_EQ(support.label(), "Help & support");
    EXPECT_EQ(support.blurb(), "Get help with your account or something that isn't working.");
    EXPECT_EQ(SettingsSection(SettingsSection::workspace).label(), "Workspace & team");
    EXPECT_EQ(SettingsSection::fromId("about"), SettingsSection::about);
    EXPECT_FALSE(SettingsSection::fromId("About"));
    EXPECT_EQ(ShellModel().settingsSection.get(), SettingsSection::profile);
}

TEST(ShellModelSelection, InspectorAndActionBarKeys) {
    tavik::SelectionInfo card;
    card.id = "card-7";
    const struct {
        bool enabled;
        bool selected;
        int multi;
        int count;
        std::optional<std::string> edge;
        bool inspector;
        const char* selectionKey;
        bool bar;
        const char* barKey;
    } cases[] = {
        {true, false, 1, 0, std::nullopt, false, "none", false, "none"},
        {true, false, 3, 3, std::nullopt, true, "multi:3", true, "sel:3"},
        {true, true, 5, 1, std::nullopt, true, "card-7", false, "sel:1"},
        {false, true, 5, 1, std::nullopt, false, "card-7", false, "sel:1"},
        {false, false, 2, 4, "w-1", false, "multi:2", true, "edge:w-1"},
        {true, false, 0, 0, "w-2", false, "none", true, "edge:w-2"},
    };
    for (const auto& c : cases) {
        ShellModel shell;
        shell.inspectorEnabled.set(c.enabled);
        if (c.selected) shell.selection.set(card);
        shell.multiSelectCount.set(c.multi);
        shell.selectionCount.set(c.count);
        shell.selectedEdgeId.set(c.edge);
        const std::string label = std::string(c.selectionKey) + "/" + c.barKey;
        EXPECT_EQ(shell.inspectorVisible(), c.inspector) << label;
        EXPECT_EQ(shell.selectionKey(), c.selectionKey) << label;
        EXPECT_EQ(shell.actionBarVisible(), c.bar) << label;
        EXPECT_EQ(shell.actionBarKey(), c.barKey) << label;
    }
}

TEST(ShellModelChrome, ClaimsKeepTheMinimumEdgesOnly) {
    ShellModel shell;
    EXPECT_FALSE(shell.claims(0, 0));
    shell.claim("rail", ShellRect{10, 20, 100, 50});
    EXPECT_TRUE(shell.claims(10, 20));
    EXPECT_TRUE(shell.claims(109.5, 69.5));
    EXPECT_FALSE(shell.claims(110, 30));
    EXPECT_FALSE(shell.claims(50, 70));
    shell.unclaim("rail");
    EXPECT_FALSE(shell.claims(10, 20));
}

TEST(ShellModelStatus, AnchorLampFollowsTheBrainComingAndGoing) {
    ShellModel shell;
    int lamps = 0;
    shell.onAnchorLampChanged = [&] { ++lamps; };
    shell.brainStatus.set("warming");
    shell.brainStatus.set("ready");
    shell.brainStatus.set("ready");
    EXPECT_EQ(lamps, 1);
    shell.brainStatus.set(std::nullopt);
    EXPECT_EQ(lamps, 2);
}

TEST(ShellModelPanels, OpeningSettingsClosesTheAskWorldFirst) {
    PanelRig rig;
    rig.shell.askOpen.set(true);
    EXPECT_EQ(rig.log, (Texts{"cover:on", "mascot:hidden", "audience:shown"}));
    EXPECT_EQ(rig.lastCrumb(), "entered the ask world");
    const auto asked = rig.askCount();
    rig.log.clear();

    rig.shell.setSettingsOpen(true);
    EXPECT_TRUE(rig.shell.settingsMounted.get());
    EXPECT_FALSE(rig.shell.settingsOpen.get()) << "shown on the next main-thread turn";
    tavik::MainThread::drain();
    EXPECT_EQ(rig.openWorlds(), Texts{"settings"});
    EXPECT_EQ(rig.log, (Texts{"cover:off", "audience:hidden", "settings:open"}));
    EXPECT_EQ(rig.askCount(), asked + 1) << "closing counts too";
    EXPECT_EQ(rig.lastCrumb(), "left the ask world");
    EXPECT_FALSE(rig.shell.worldOwnsWindow());

    // Set open again while open (the beliefs panel slipped in during a
    // raise): the others close, and settings reports nothing.
    rig.log.clear();
    rig.shell.raising = true;
    rig.shell.beliefsOpen.set(true);
    rig.shell.raising = false;
    EXPECT_EQ(rig.openWorlds(), (Texts{"settings", "beliefs"}));
    rig.shell.settingsOpen.set(true);
    EXPECT_EQ(rig.openWorlds(), Texts{"settings"});
    EXPECT_EQ(rig.log, (Texts{"cover:on", "cover:off"}));
}

TEST(ShellModelPanels, RaisingClosesTheOthersInOrder) {
    const struct {
        ShellModel::World world;
        Texts leftOpen;
    } cases[] = {
        {ShellModel::World::os, {}},
        {ShellModel::World::ask, {"ask"}},
        {ShellModel::World::admin, {}},
        {ShellModel::World::settings, {}},
    };
    for (const auto& c : cases) {
        PanelRig rig;
        rig.shell.askOpen.set(true);
        rig.shell.raiseWorld(c.world);
        EXPECT_EQ(rig.openWorlds(), c.leftOpen) << ShellModel::worldName(c.world);
        EXPECT_FALSE(rig.shell.raising);
    }

    // The interview over the beliefs panel: the window stays covered.
    PanelRig rig;
    rig.shell.setBeliefsOpen(true);
    tavik::MainThread::drain();
    rig.log.clear();
    rig.shell.setMythosInterviewOpen(true);
    tavik::MainThread::drain();
    EXPECT_EQ(rig.openWorlds(), Texts{"mythos"});
    EXPECT_TRUE(rig.shell.worldOwnsWindow());
    EXPECT_TRUE(rig.log.empty());
}

TEST(ShellModelPanels, ARaiseFromInsideARaiseIsIgnored) {
    PanelRig rig;
    rig.shell.askOpen.set(true);
    // Closing the Ask world reports the cover; the handler asks for another
    // world, whose raise is refused: it stays open.
    rig.shell.onWorldCoverChanged = [&](bool covering) {
        if (!covering) rig.shell.adminOpen.set(true);
    };
    rig.shell.raiseWorld(ShellModel::World::os);
    EXPECT_EQ(rig.openWorlds(), Texts{"admin"});
    EXPECT_FALSE(rig.shell.raising);
}

TEST(ShellModelPanels, WarmupAskVisitsCountNothingButStillReport) {
    PanelRig rig;
    ShellModel::roomWarmupActive = true;
    const auto asked = rig.askCount();
    const auto crumbs = tavik::Trail::shared().items();
    rig.shell.askOpen.set(true);
    rig.shell.askOpen.set(false);
    EXPECT_EQ(rig.askCount(), asked);
    EXPECT_EQ(tavik::Trail::shared().items(), crumbs);
    EXPECT_EQ(rig.log, (Texts{"cover:on", "mascot:hidden", "audience:shown", "cover:off", "audience:hidden"}));
}

TEST(ShellModelPanels, AdminRequestsAreNewEveryTime) {
    PanelRig rig;
    const std::string first = rig.shell.adminOpenRequest.get();
    rig.shell.setAdminOpen(true);
    const std::string second = rig.shell.adminOpenRequest.get();
    EXPECT_NE(second, first);
    tavik::MainThread::drain();
    EXPECT_FALSE(rig.shell.adminOpen.get()) << "the request alone asks the panel";
    EXPECT_FALSE(rig.shell.adminMounted.get());

    rig.shell.adminOpen.set(true);
    rig.shell.setAdminOpen(false);
    EXPECT_NE(rig.shell.adminOpenRequest.get(), second);
    EXPECT_FALSE(rig.shell.adminOpen.get());
    EXPECT_EQ(rig.log, (Texts{"cover:on", "cover:off"}));
}

TEST(ShellModelPanels, DeferredOpenFollowsAnEarlierCloseAndNeedsTheModel) {
    PanelRig rig;
    rig.shell.setSettingsOpen(true);
    rig.shell.setSettingsOpen(false);
    tavik::MainThread::drain();
    EXPECT_TRUE(rig.shell.settingsOpen.get());

    auto gone = std::make_unique<ShellModel>();
    gone->setBeliefsOpen(true);
    EXPECT_TRUE(gone->beliefsMounted.get());
    gone.reset();
    tavik::MainThread::drain();  // the guarded open finds no model and does nothing
}

TEST(ShellModelPanels, PaletteReportsItsChangesAndMascotReportsOnce) {
    PanelRig rig;
    rig.shell.paletteOpen.set(true);
    rig.shell.paletteOpen.set(true);
    rig.shell.paletteOpen.set(false);
    rig.shell.settingsOpen.set(true);
    rig.shell.settingsOpen.set(false);
    rig.shell.askOpen.set(true);
    EXPECT_EQ(rig.log, (Texts{"palette:open", "palette:closed", "settings:open", "mascot:hidden", "settings:closed",
                              "cover:on", "audience:shown"}));
}
