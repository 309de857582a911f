// The roster store: load order and the current member id, the owner seed,
// and the role, archive and capacity writes with who may make them.
#include "team_fixture.h"

#include "core/team/actor.h"
#include "core/team/owner_identity.h"
#include "core/team/team_roster.h"
#include "core/util/notification_center.h"

namespace tavik::test {
namespace {

class TeamStoreTest : public TeamTest {
protected:
    void roster() {
        addMember("o2", "Zed", "zed@ex.com", "owner");
        addMember("o1", "Amy", "amy@ex.com", "owner");
        addMember("m1", "Mia", "mia@ex.com", "setter");
        addMember("c1", "Cal", "cal@ex.com", "closer");
        addMember("gone", "Old", "old@ex.com", "both", false);
    }
};

TEST_F(TeamStoreTest, LoadsActiveMembersOwnersFirstWithTheirFaces) {
    roster();
    ASSERT_TRUE(db().writeLocal([](sqlite3* h) {
        return sqlite3_exec(h, "UPDATE team SET commission_pct = 0.07, ramp_start = 0 WHERE id = 'm1'", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    }));
    store().load();
    std::vector<std::string> ids;
    for (const auto& m : store().members()) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"o1", "o2", "c1", "m1"}));
    auto mia = *member("m1");
    EXPECT_EQ(mia.createdAt, 0);
    EXPECT_EQ(mia.capacityLeads, 20);
    EXPECT_EQ(mia.commissionPct(), 0.07);
    EXPECT_EQ(mia.rampStart, 0.0);
    EXPECT_EQ(member("c1")->commissionPct(), 0.10);
    EXPECT_EQ(member("o1")->commissionPct(), std::nullopt);
    auto noRamp = mia;
    noRamp.rampStart = std::nullopt;
    EXPECT_NE(mia, noRamp);
    auto faces = TeamRoster::faces();
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[0], (TeamRoster::Face{"Amy", "", "owner"}));
}

TEST_F(TeamStoreTest, TheCurrentMemberIdCascade) {
    roster();
    store().load();
    struct Case {
        const char* name;
        std::optional<AccountCredential> who;
        std::string me;
    };
    const std::vector<Case> cases = {
        {"seat on the roster", credential("mia@ex.com", "t", "setter", "c1"), "c1"},
        {"e-mail differing in case", credential("MIA@Ex.com", "t", "setter", "m9"), "m1"},
        {"seat not here yet", credential("new@ex.com", "t", "setter", "m9"), "m9"},
        {"no seat, no row", credential("new@ex.com", "t", "setter"), "team_member"},
        {"nobody signed in: first owner", std::nullopt, "o1"},
        {"solo workspace: first owner", credential("x@ex.com", ""), "o1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.who) {
            signIn(*k.who);
        } else {
            signOut();
        }
        EXPECT_EQ(store().meId(), k.me);
        store().load();
        EXPECT_EQ(Actor::me(), k.me);
    }
    ASSERT_TRUE(db().writeLocal(
        [](sqlite3* h) { return sqlite3_exec(h, "DELETE FROM team", nullptr, nullptr, nullptr) == SQLITE_OK; }));
    signOut();
    store().load();
    EXPECT_EQ(store().meId(), "team_owner");
}

TEST_F(TeamStoreTest, EveryLoadAnnouncesTheTeamButObserversHearOnlyChanges) {
    int posted = 0, observed = 0;
    auto note = NotificationCenter::defaultCenter().addObserver(TeamStore::kChanged, [&](auto&) { ++posted; });
    auto watch = store().observe([&] { ++observed; });
    store().load();
    store().load();
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(observed, 0);
    addMember("m1", "Mia", "mia@ex.com", "setter");
    store().load();
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(observed, 1);
}

TEST_F(TeamStoreTest, AnOwnerOrSoloSessionSeedsTheOwnerAndATeammateSessionDoesNot) {
    struct Case {
        const char* name;
        std::optional<AccountCredential> who;
        std::optional<std::string> seededName;  // nothing: no row
        std::string seededEmail;
    };
    const std::vector<Case> cases = {
        {"nobody signed in", std::nullopt, "Workspace owner", ""},
        {"solo account without a name", credential("Solo@Ex.com"), "Solo@Ex.com", "Solo@Ex.com"},
        {"owner with a team", credential("boss@ex.com", "t", "owner", std::nullopt, true, "  Boss \n"), "Boss",
         "boss@ex.com"},
        {"teammate", credential("mia@ex.com", "t", "setter", "m1", false, "Mia"), std::nullopt, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(db().writeLocal(
            [](sqlite3* h) { return sqlite3_exec(h, "DELETE FROM team", nullptr, nullptr, nullptr) == SQLITE_OK; }));
        if (k.who) {
            signIn(*k.who);
        } else {
            signOut();
        }
        const auto logged = changes().size();
        store().seedOwnerIfEmpty();
        if (!k.seededName) {
            EXPECT_TRUE(store().members().empty());
            EXPECT_EQ(changes().size(), logged);
            continue;
        }
        ASSERT_EQ(store().members().size(), 1u);
        const auto& owner = store().members()[0];
        EXPECT_EQ(owner.id, "team_owner");
        EXPECT_EQ(owner.role, "owner");
        EXPECT_EQ(owner.name, *k.seededName);
        EXPECT_EQ(owner.email, k.seededEmail);
        EXPECT_EQ(owner.createdAt, clock().now());
        EXPECT_FALSE(owner.timezone.empty());
        ASSERT_EQ(changes().size(), logged + 1);
        EXPECT_EQ(changes().back().key, "team_owner");
        EXPECT_EQ(changes().back().op, "insert");
        // A second seed finds the owner and writes nothing.
        store().seedOwnerIfEmpty();
        EXPECT_EQ(changes().size(), logged + 1);
    }
}

TEST_F(TeamStoreTest, TheFounderSeedsUnderTheConfiguredName) {
    Preferences::standard().set(OwnerIdentity::kEmailKey, "Founder@Tavik.app");
    Preferences::standard().set(OwnerIdentity::kNameKey, "The Founder");
    signIn(credential(" founder@tavik.app", std::nullopt, std::nullopt, std::nullopt, true, "F."));
    EXPECT_TRUE(OwnerIdentity::isFounder());
    store().seedOwnerIfEmpty();
    ASSERT_EQ(store().members().size(), 1u);
    EXPECT_EQ(store().members()[0].name, "The Founder");
    // Without the owner mark it is just an account with that e-mail.
    signIn(credential("founder@tavik.app"));
    EXPECT_FALSE(OwnerIdentity::isFounder());
}

TEST_F(TeamStoreTest, RosterWritesAreTheOwnersAndTheTeamManagersOnly) {
    roster();
    store().load();
    const auto mia = *member("m1");
    const auto amy = *member("o1");

    // The owner (nobody signed in) changes roles and capacities.
    EXPECT_TRUE(store().setRole(mia, "both"));
    EXPECT_EQ(member("m1")->role, "both");
    EXPECT_TRUE(store().setCapacity(*member("m1"), 0, -5));
    EXPECT_EQ(member("m1")->capacityLeads, 1);
    EXPECT_EQ(member("m1")->capacityConvos, 1);
    EXPECT_EQ(changes().back().key, "m1");
    EXPECT_EQ(changes().back().op, "update");
    // The owner keeps the role and stays; nobody becomes owner; no empty role.
    const auto logged = changes().size();
    EXPECT_FALSE(store().setRole(amy, "setter"));
    EXPECT_FALSE(store().archive(amy, false));
    EXPECT_FALSE(store().setRole(*member("m1"), "owner"));
    EXPECT_FALSE(store().setRole(*member("m1"), ""));
    // An out-of-date copy that no longer says "owner" does not get past it.
    auto stale = amy;
    stale.role = "setter";
    EXPECT_FALSE(store().archive(stale, false));
    EXPECT_EQ(changes().size(), logged);
    EXPECT_EQ(member("o1")->role, "owner");

    // A setter changes nobody; a manager needs "teamManagement".
    signIn(credential("mia@ex.com", "t", "setter", "m1"));
    EXPECT_FALSE(store().setRole(*member("c1"), "both"));
    EXPECT_FALSE(store().setCapacity(*member("c1"), 5, 5));
    EXPECT_FALSE(store().archive(*member("c1"), false));
    ASSERT_TRUE(WorkspaceAccess::apply(
        {{"revision", "r1"}, {"role", "manager"}, {"identity", "t|mia@ex.com"}, {"permissions", json::object()}},
        db()));
    EXPECT_FALSE(store().setRole(*member("c1"), "both"));
    EXPECT_EQ(changes().size(), logged);
    WorkspaceAccess::resetForTesting();
    ASSERT_TRUE(WorkspaceAccess::apply({{"revision", "r1"},
                                        {"role", "manager"},
                                        {"identity", "t|mia@ex.com"},
                                        {"permissions", {{"teamManagement", true}}}},
                                       db()));
    EXPECT_TRUE(store().archive(*member("c1"), false));
    EXPECT_FALSE(member("c1"));
    EXPECT_EQ(cell("SELECT active FROM team WHERE id = ?", "c1"), "0");
}

TEST_F(TeamStoreTest, SlotRules) {
    struct Case {
        std::string role;
        bool active, setter, closer;
    };
    for (const auto& k : std::vector<Case>{{"owner", true, true, true},
                                           {"manager", true, true, true},
                                           {"manager", false, false, false},
                                           {"both", true, true, true},
                                           {"setter", true, true, false},
                                           {"closer", true, false, true},
                                           {"Setter", true, false, false},
                                           {"coach", true, false, false}}) {
        TeamMember m;
        m.role = k.role;
        m.active = k.active;
        EXPECT_EQ(m.canHold(TeamSlot::setter), k.setter) << k.role;
        EXPECT_EQ(m.canHold(TeamSlot::closer), k.closer) << k.role;
    }
}

}  // namespace
}  // namespace tavik::test
