// Who may reply to a lead, the same answer behind the inbox's lead services
// and the roster's assignments made by hand, and the leads a teammate helps on.
#include "leads_fixture.h"

#include "core/leads/lead_access.h"
#include "core/messaging/lead_services.h"
#include "core/team/team_store.h"

namespace tavik::test {
namespace {

class LeadAccessTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        exec(
            "INSERT INTO team(id, name, email, role, active, updated_at) VALUES"
            "('team_owner','Boss','','owner',1,1),('m1','Mia','coach@example.com','setter',1,1),('m2','Max','','setter',1,1)");
        lead("p_private", "Pia", "pia", 1, 0);
        lead("p_archived", "Ari", "ari", 0, 1);
        lead("p_setter", "Sam", "sam");
        lead("p_closer", "Cleo", "cleo");
        lead("p_other", "Otto", "otto");
        exec(
            "UPDATE people SET setter_id = 'm1' WHERE id IN ('p_private','p_archived','p_setter');"
            "UPDATE people SET closer_id = 'm1' WHERE id = 'p_closer';"
            "UPDATE people SET setter_id = 'm2' WHERE id = 'p_other'");
    }
    void TearDown() override {
        LeadServices services = LeadServices::installed();
        services.canReply = nullptr;
        services.helping = nullptr;
        LeadServices::install(std::move(services));
        TeamStore::installReplyCheck(nullptr);
        LeadAccess::installRoomReader(nullptr);
        LeadsTest::TearDown();
    }
};

TEST_F(LeadAccessTest, RepliesFollowTheRoleThePrivacyAndTheSlots) {
    // The signed-in member is m1 throughout.
    struct Case {
        const char* role;
        const char* person;
        bool may;
    } cases[] = {
        {"owner", "p_private", true},     // the owner replies to a private lead
        {"owner", "p_missing", true},     // and to one without a row
        {"setter", "p_archived", false},  // assigned, but the conversation is archived
        {"manager", "p_private", false},  // a manager is no exception to privacy
        {"manager", "p_other", false},    // nor may reply to a lead not assigned to them
        {"manager", "p_setter", true},    // but may to one they hold
        {"closer", "p_closer", true},     // closer only
        {"setter", "p_missing", false},   // no people row
        {"setter", "p_other", false},
    };
    for (const auto& c : cases) {
        signInAs(c.role);
        EXPECT_EQ(LeadAccess::canReply(c.person, env()), c.may) << c.role << " / " << c.person;
    }

    // A deleted lead reads as missing; a store that is not open answers no.
    exec("UPDATE people SET deleted = 1 WHERE id = 'p_setter'");
    signInAs("setter");
    EXPECT_FALSE(LeadAccess::canReply("p_setter", env()));
    TavikDB closed(home().path() / "closed");
    EXPECT_FALSE(LeadAccess::canReply("p_closer", {closed, clock_}));
}

TEST_F(LeadAccessTest, OneAnswerBehindTheInboxAndTheRostersHandAssignments) {
    signInAs("setter");
    LeadAccess::wire(env());
    EXPECT_TRUE(LeadServices::mayReply("p_setter"));
    EXPECT_FALSE(LeadServices::mayReply("p_other"));

    // The roster finds the signed-in member by e-mail: m1 still.
    TeamStore team(*db_, clock_);
    team.load();
    ASSERT_EQ(Actor::me(), "m1");
    std::optional<TeamMember> mia;
    for (const auto& m : team.members())
        if (m.id == "m1") mia = m;
    ASSERT_TRUE(mia);
    // By hand, a lead the member may not reply to is refused; an automation
    // is not asked.
    EXPECT_FALSE(team.assign(mia, TeamSlot::setter, "p_other", LeadActor::human, ""));
    EXPECT_EQ(text("SELECT setter_id FROM people WHERE id = 'p_other'"), "m2");
    EXPECT_TRUE(team.assign(mia, TeamSlot::setter, "p_other", LeadActor::automation, ""));
    EXPECT_EQ(text("SELECT setter_id FROM people WHERE id = 'p_other'"), "m1");
    // Now m1 holds it, so a hand assignment is allowed.
    EXPECT_TRUE(team.assign(std::nullopt, TeamSlot::setter, "p_other", LeadActor::human, ""));
}

TEST_F(LeadAccessTest, HelpingNamesTheLeadRoomsTheMemberSees) {
    // Nothing reads the rooms yet: nobody helps on any lead.
    EXPECT_TRUE(LeadAccess::helping().empty());
    std::string askedFor;
    LeadAccess::installRoomReader([&](const std::string& member) {
        askedFor = member;
        return std::vector<std::string>{"lead:p_setter", "general", "lead:", "dm:m2", "lead:p_other"};
    });
    EXPECT_EQ(LeadAccess::helping(), (std::set<std::string>{"p_setter", "p_other"}));
    EXPECT_EQ(askedFor, "m1");
}

}  // namespace
}  // namespace tavik::test
