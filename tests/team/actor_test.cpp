// Who the current user is: the role and access identity over credential,
// team, role and access snapshot, the checks built on them, and the keyring
// that cannot be read.
#include "team_fixture.h"

#include "core/account/account_credential_store.h"
#include "core/gateway/mac_ai_usage_client.h"
#include "core/platform/keychain_fake.h"
#include "core/store/secrets.h"
#include "core/team/actor.h"
#include "core/team/team_startup.h"

namespace tavik::test {
namespace {

class ActorTest : public TeamTest {};

struct RoleCase {
    const char* name;
    std::optional<AccountCredential> credential;
    json snapshot;  // null: none
    std::string role;
    std::string identity;
    bool owner, seesAll, mayManage;
};

TEST_F(ActorTest, TheRoleTableOverCredentialTeamRoleAndSnapshot) {
    auto c = [](const std::string& email, std::optional<std::string> team, std::optional<std::string> role) {
        return credential(email, std::move(team), std::move(role));
    };
    const json managerSnap = {{"revision", "r1"},
                              {"role", "manager"},
                              {"identity", "team-9|mia@example.com"},
                              {"permissions", {{"teamManagement", true}, {"automations", false}}}};
    const json capitalSnap = {{"revision", "r2"}, {"role", "manager"}, {"identity", "T2|a@b.co"}};
    const std::vector<RoleCase> cases = {
        {"nobody signed in", std::nullopt, nullptr, "owner", "|", true, true, true},
        {"empty team", c("Coach@Example.com", "", std::nullopt), nullptr, "owner", "|coach@example.com", true, true,
         true},
        {"no team", c("Solo@Example.com", std::nullopt, "setter"), nullptr, "owner",
         "solo@example.com|solo@example.com", true, true, true},
        {"team without role", c("Set@Ex.com", "T1", std::nullopt), nullptr, "setter", "t1|set@ex.com", false, false,
         false},
        {"manager snapshot over a setter session", c("Mia@Example.com", "Team-9", "setter"), managerSnap, "manager",
         "team-9|mia@example.com", false, true, true},
        {"Owner with a capital", c("o@x.io", "t", "Owner"), nullptr, "Owner", "t|o@x.io", false, false, false},
        {"snapshot identity with capitals", c("a@b.co", "T2", "setter"), capitalSnap, "setter", "t2|a@b.co", false,
         false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WorkspaceAccess::resetForTesting();
        if (!k.snapshot.is_null()) ASSERT_TRUE(WorkspaceAccess::apply(k.snapshot, db()));
        if (k.credential) {
            signIn(*k.credential);
        } else {
            signOut();
        }
        EXPECT_EQ(Actor::role(), k.role);
        EXPECT_EQ(Actor::accessIdentity(), k.identity);
        EXPECT_EQ(Actor::isOwner(), k.owner);
        EXPECT_EQ(Actor::seesEverything(), k.seesAll);
        EXPECT_EQ(Actor::may("teamManagement"), k.mayManage);
        EXPECT_EQ(Actor::managesTeam(), k.mayManage);
        // One rule serves the allowance client too.
        EXPECT_EQ(MacAIUsageClient::role(), Actor::role());
        EXPECT_EQ(MacAIUsageClient::accessIdentity(), Actor::accessIdentity());
    }
    // The manager holds only what was granted.
    WorkspaceAccess::resetForTesting();
    auto again = managerSnap;
    again["revision"] = "r3";
    ASSERT_TRUE(WorkspaceAccess::apply(again, db()));
    signIn(c("Mia@Example.com", "Team-9", "setter"));
    EXPECT_FALSE(Actor::may("automations"));
    EXPECT_FALSE(Actor::may("calendarManagement"));
}

// Until the first roster load the member id is only the owner fallback;
// what is kept per member waits for the load to say so.
TEST_F(ActorTest, TheFirstRosterLoadIsMarked) {
    Actor::resetForTesting();
    EXPECT_FALSE(Actor::rosterLoaded());
    EXPECT_EQ(Actor::me(), TeamStore::kOwnerId);
    signIn(credential("mia@example.com", "T1", "setter", "m-7"));
    store().load();
    EXPECT_TRUE(Actor::rosterLoaded());
    EXPECT_EQ(Actor::me(), "m-7");
    signOut();
    store().load();
    EXPECT_TRUE(Actor::rosterLoaded());
    Actor::resetForTesting();
}

// The credential as the keyring gives it: nothing stored is nobody signed in
// (the owner of a solo workspace); a keyring that refuses, or an item that
// cannot be read, is nobody in particular, and passes no check.
TEST_F(ActorTest, AnUnreadableKeyringPassesNoCheck) {
    FakeKeychain keychain;
    Keychain::use(&keychain);
    AccountCredentialStore::install();
    TeamStartup::installKeyringCheck();

    EXPECT_EQ(Actor::role(), "owner");
    EXPECT_EQ(AccountCredential::read().state, CredentialState::signedOut);

    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> unreadable = {
        {"keyring refuses", [&] { keychain.refuseAll(true); }},
        {"item does not decode",
         [&] {
             keychain.refuseAll(false);
             ASSERT_TRUE(Secrets::write("not json", AccountCredentialStore::kItem));
         }},
    };
    for (const auto& k : unreadable) {
        SCOPED_TRACE(k.name);
        k.arrange();
        EXPECT_EQ(AccountCredential::read().state, CredentialState::unreadable);
        EXPECT_EQ(Actor::role(), "unverified");
        EXPECT_EQ(MacAIUsageClient::role(), "unverified");
        EXPECT_EQ(Actor::accessIdentity(), "|");
        EXPECT_FALSE(Actor::isOwner());
        EXPECT_FALSE(Actor::seesEverything());
        EXPECT_FALSE(Actor::may("teamManagement"));
        EXPECT_FALSE(Actor::managesTeam());
        TeamMember me;
        me.role = Actor::role();
        EXPECT_FALSE(me.canHold(TeamSlot::setter));

        // Not the owner on the roster either: no seed, no owner id.
        store().seedOwnerIfEmpty();
        EXPECT_TRUE(store().members().empty());
        EXPECT_EQ(store().meId(), TeamStore::kMemberId);
    }
    keychain.refuseAll(false);
    Keychain::use(nullptr);
}

}  // namespace
}  // namespace tavik::test
