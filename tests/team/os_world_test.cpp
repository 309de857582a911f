// The catalogue of worlds: keys, titles, glyphs and hints, and which worlds
// the navigation offers the signed-in person, read from a real access
// snapshot in a real workspace database.
#include "team_fixture.h"

#include "core/team/actor.h"
#include "core/team/os_world.h"

#include <unordered_set>

namespace tavik::test {
namespace {

using WorldKeys = std::vector<std::string>;

WorldKeys keysOf(const std::vector<OSWorld>& worlds) {
    WorldKeys keys;
    for (OSWorld world : worlds) keys.emplace_back(world.rawValue());
    return keys;
}

const WorldKeys kAllEight = {"analytics", "inbox", "team", "pipeline", "automations", "calendar", "payments", "links"};
const WorldKeys kSevenWithoutAutomations = {"analytics", "inbox", "team", "pipeline", "calendar", "payments", "links"};

TEST(OSWorldTable, KeysTitlesGlyphsAndHints) {
    struct WorldRow {
        OSWorld world;
        const char *key, *title, *glyph, *hint;
    };
    const std::vector<WorldRow> rows = {
        {OSWorld::inbox, "inbox", "Inbox", "tray", "Every conversation, newest first"},
        {OSWorld::team, "team", "Team", "person.2", "Who answers, and what they can reach"},
        {OSWorld::pipeline, "pipeline", "Leads", "person.crop.rectangle.stack", "Where everyone stands"},
        {OSWorld::automations, "automations", "Automations", "bolt", "Sequences that run without you"},
        {OSWorld::calendar, "calendar", "Calendar", "calendar", "Team meetings and every booked call"},
        {OSWorld::payments, "payments", "Payments", "creditcard", "Money in, money out, and what is left"},
        {OSWorld::links, "links", "Links", "link", "What people click, and what happens after"},
        {OSWorld::analytics, "analytics", "Analytics", "chart.bar.xaxis", "What the pipe is actually doing"},
        {OSWorld::ask, "ask", "Ask Tavik", "circle.hexagonpath", "Every conversation you have had with Tavik"},
        {OSWorld::settings, "settings", "Settings", "gearshape", ""},
    };
    ASSERT_EQ(OSWorld::allCases().size(), rows.size());
    std::unordered_set<OSWorld> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(OSWorld::allCases()[i], row.world);  // declaration order
        EXPECT_EQ(row.world.rawValue(), row.key);
        EXPECT_EQ(OSWorld::fromRawValue(row.key), row.world);
        EXPECT_EQ(row.world.title(), row.title);
        EXPECT_EQ(row.world.glyph(), row.glyph);
        EXPECT_EQ(row.world.hint(), row.hint);
        EXPECT_TRUE(seen.insert(row.world).second);
    }
    EXPECT_TRUE(OSWorld(OSWorld::settings).hint().empty());
    EXPECT_NE(OSWorld(OSWorld::settings).hint().data(), nullptr);  // empty text, not an absent one

    for (const char* other : {"Settings", " inbox", "inbox ", "", "INBOX", "brain", "leads"}) {
        EXPECT_FALSE(OSWorld::fromRawValue(other)) << '"' << other << '"';
    }
    EXPECT_EQ(keysOf({OSWorld::navigationOrder().begin(), OSWorld::navigationOrder().end()}), kAllEight);
}

TEST(OSWorldTable, TheRoleRuleOverRoleAndGrant) {
    const struct {
        const char* role;
        bool automationsGranted;
        const WorldKeys& worlds;
    } cases[] = {
        {"owner", true, kAllEight},
        {"manager", true, kAllEight},
        {"manager", false, kSevenWithoutAutomations},
        {"setter", true, kSevenWithoutAutomations},
        {"closer", true, kSevenWithoutAutomations},
        {"both", true, kSevenWithoutAutomations},
        {"unverified", true, kSevenWithoutAutomations},
        {"Owner", true, kSevenWithoutAutomations},
        {"", true, kSevenWithoutAutomations},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keysOf(OSWorld::forRole(c.role, c.automationsGranted)), c.worlds)
            << c.role << " " << c.automationsGranted;
    }
}

class OSWorldForActorTest : public TeamTest {
protected:
    json snapshot(const std::string& revision, const std::string& role, const std::string& identity, bool automations) {
        return {{"revision", revision},
                {"role", role},
                {"identity", identity},
                {"permissions", {{"automations", automations}}}};
    }
    WorldKeys offered() { return keysOf(OSWorld::forActor()); }
};

TEST_F(OSWorldForActorTest, AnOwnerGetsEveryNavigationWorldWithoutASnapshot) {
    signOut();
    EXPECT_EQ(offered(), kAllEight);
    signIn(credential("Boss@Example.com", "Studio", "owner"));
    ASSERT_EQ(Actor::role(), "owner");
    EXPECT_EQ(offered(), kAllEight);
    // A snapshot that names the owner and grants nothing changes nothing.
    ASSERT_TRUE(WorkspaceAccess::apply(
        json{{"revision", "o1"}, {"role", "owner"}, {"identity", "studio|boss@example.com"}}, db()));
    EXPECT_EQ(offered(), kAllEight);
}

TEST_F(OSWorldForActorTest, AManagerFollowsTheGrantForTheirOwnIdentityAtEveryRead) {
    signIn(credential("Mia@Example.com", "Team-9", "manager"));
    const std::string me = "team-9|mia@example.com";
    ASSERT_EQ(Actor::accessIdentity(), me);

    ASSERT_TRUE(WorkspaceAccess::apply(snapshot("r1", "manager", me, true), db()));
    EXPECT_EQ(offered(), kAllEight);
    ASSERT_TRUE(WorkspaceAccess::apply(snapshot("r2", "manager", me, false), db()));
    EXPECT_EQ(offered(), kSevenWithoutAutomations);
    ASSERT_TRUE(WorkspaceAccess::apply(snapshot("r3", "manager", me, true), db()));
    EXPECT_EQ(offered(), kAllEight);

    // A grant written for somebody else is not this manager's.
    ASSERT_TRUE(WorkspaceAccess::apply(snapshot("r4", "manager", "team-9|joe@example.com", true), db()));
    ASSERT_EQ(Actor::role(), "manager");
    EXPECT_EQ(offered(), kSevenWithoutAutomations);
}

TEST_F(OSWorldForActorTest, EveryOtherRoleGetsSevenWhateverTheGrant) {
    int revision = 0;
    for (const char* role : {"setter", "closer", "both", "coach"}) {
        SCOPED_TRACE(role);
        signIn(credential("Ann@Example.com", "Team-9", role));
        ASSERT_TRUE(WorkspaceAccess::apply(
            snapshot("s" + std::to_string(++revision), role, "team-9|ann@example.com", true), db()));
        ASSERT_EQ(Actor::role(), role);
        EXPECT_EQ(offered(), kSevenWithoutAutomations);
    }
}

TEST_F(OSWorldForActorTest, AskAndSettingsAreNeverOffered) {
    for (const auto& [role, grant] : std::vector<std::pair<std::string, bool>>{
             {"owner", true}, {"manager", true}, {"manager", false}, {"setter", true}}) {
        signIn(credential("Ann@Example.com", "Team-9", role));
        WorkspaceAccess::resetForTesting();
        ASSERT_TRUE(WorkspaceAccess::apply(
            snapshot("n-" + role + (grant ? "1" : "0"), role, "team-9|ann@example.com", grant), db()));
        for (OSWorld world : OSWorld::forActor()) {
            EXPECT_NE(world, OSWorld::ask) << role;
            EXPECT_NE(world, OSWorld::settings) << role;
        }
    }
}

}  // namespace
}  // namespace tavik::test
