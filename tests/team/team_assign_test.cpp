// Lead assignment: who may assign, the slot rules, the no-op, and the people
// update with its "assign" event in one logged write.
#include "team_fixture.h"

#include "core/team/actor.h"

namespace tavik::test {
namespace {

class TeamAssignTest : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        addMember("team_owner", "Boss", "", "owner");
        addMember("m1", "Mia", "mia@ex.com", "setter");
        addMember("c1", "Cal", "cal@ex.com", "closer");
        addMember("b1", "Bo", "bo@ex.com", "both");
        addPerson("p1");
        store().load();
    }
    std::string holder(const char* column) {
        return *cell(std::string("SELECT IFNULL(") + column + ", 'NULL') FROM people WHERE id = ?", "p1");
    }
    int events() { return count("SELECT COUNT(*) FROM events WHERE kind = 'assign'"); }
};

TEST_F(TeamAssignTest, AssigningWritesThePersonAndItsEventInOneLoggedChange) {
    const auto logged = changes().size();
    ASSERT_TRUE(store().assign(member("c1"), TeamSlot::closer, "p1", LeadActor::human, "warm lead"));
    EXPECT_EQ(holder("closer_id"), "c1");
    const std::string id = "assign_p1_closer_1700000000";
    // One logged write: its row for the lead, and the store's row for the
    // event it inserted, so the mirror carries both.
    auto log = changes();
    ASSERT_EQ(log.size(), logged + 2);
    EXPECT_EQ(log[logged].tbl, "people");
    EXPECT_EQ(log[logged].key, "person/p1");
    EXPECT_EQ(log[logged].op, "update");
    EXPECT_EQ(log[logged + 1].tbl, "events");
    EXPECT_EQ(log[logged + 1].key, id);

    EXPECT_EQ(cell("SELECT title FROM events WHERE id = ?", id), "Closer: Cal");
    EXPECT_EQ(cell("SELECT detail FROM events WHERE id = ?", id), "Handed to Cal \u2014 warm lead");
    EXPECT_EQ(
        cell("SELECT actor_id || '/' || actor_kind || '/' || ref_table || '/' || ref_id FROM events WHERE id = ?", id),
        Actor::me() + "/human/team/c1");
    EXPECT_EQ(cell("SELECT occurred_at FROM events WHERE id = ?", id), "1700000000.5");

    // The same holder again: true, and nothing more.
    EXPECT_TRUE(store().assign(member("c1"), TeamSlot::closer, "p1", LeadActor::human, ""));
    EXPECT_EQ(changes().size(), logged + 2);
    EXPECT_EQ(events(), 1);
}

TEST_F(TeamAssignTest, ClearingWritesNullWithItsOwnEvent) {
    ASSERT_TRUE(store().assign(member("m1"), TeamSlot::setter, "p1", LeadActor::automation, ""));
    EXPECT_EQ(cell("SELECT detail FROM events WHERE person_id = ?", "p1"), "Handed to Mia");
    clock().advance(5);
    ASSERT_TRUE(store().assign(std::nullopt, TeamSlot::setter, "p1", LeadActor::ai, "", "ev-1"));
    EXPECT_EQ(holder("setter_id"), "NULL");
    EXPECT_EQ(cell("SELECT title FROM events WHERE id = ?", "ev-1"), "Setter cleared");
    EXPECT_EQ(cell("SELECT detail FROM events WHERE id = ?", "ev-1"), "Unassigned");
    EXPECT_EQ(cell("SELECT ref_id FROM events WHERE id = ?", "ev-1"), "");
    EXPECT_EQ(cell("SELECT actor_id || '/' || actor_kind FROM events WHERE id = ?", "ev-1"), "tavik/ai");
    // Clearing an empty slot writes nothing.
    const auto logged = changes().size();
    EXPECT_TRUE(store().assign(std::nullopt, TeamSlot::setter, "p1", LeadActor::human, ""));
    EXPECT_EQ(changes().size(), logged);
}

TEST_F(TeamAssignTest, RefusalsWriteNothing) {
    auto archived = *member("b1");
    archived.active = false;
    struct Case {
        const char* name;
        std::function<bool()> attempt;
    };
    const std::vector<Case> cases = {
        {"a closer in the setter slot",
         [&] { return store().assign(member("c1"), TeamSlot::setter, "p1", LeadActor::human, ""); }},
        {"a setter in the closer slot",
         [&] { return store().assign(member("m1"), TeamSlot::closer, "p1", LeadActor::human, ""); }},
        {"an archived member",
         [&] { return store().assign(archived, TeamSlot::setter, "p1", LeadActor::automation, ""); }},
        {"an empty person id",
         [&] { return store().assign(member("b1"), TeamSlot::setter, "", LeadActor::automation, ""); }},
        {"a person with no row",
         [&] { return store().assign(member("b1"), TeamSlot::setter, "ghost", LeadActor::automation, ""); }},
    };
    const auto logged = changes().size();
    for (const auto& k : cases) EXPECT_FALSE(k.attempt()) << k.name;
    EXPECT_EQ(changes().size(), logged);
    EXPECT_EQ(events(), 0);
}

TEST_F(TeamAssignTest, OnlyThoseWhoMayReplyAssignAsAPerson) {
    // Until the lead's reply rules are installed: the owner only.
    signIn(credential("mia@ex.com", "t", "manager", "m1"));
    EXPECT_FALSE(store().assign(member("b1"), TeamSlot::setter, "p1", LeadActor::human, ""));
    // Routing by an automation is not a person's act.
    EXPECT_TRUE(store().assign(member("b1"), TeamSlot::setter, "p1", LeadActor::automation, ""));
    std::string asked;
    TeamStore::installReplyCheck([&](const std::string& person) {
        asked = person;
        return true;
    });
    EXPECT_TRUE(store().assign(member("m1"), TeamSlot::setter, "p1", LeadActor::human, ""));
    EXPECT_EQ(asked, "p1");
}

TEST_F(TeamAssignTest, AGivenEventIdIsRecordedOnce) {
    ASSERT_TRUE(store().assign(member("m1"), TeamSlot::setter, "p1", LeadActor::automation, "", "route-7"));
    ASSERT_TRUE(store().assign(std::nullopt, TeamSlot::setter, "p1", LeadActor::automation, "", "route-7"));
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(cell("SELECT title FROM events WHERE id = ?", "route-7"), "Setter cleared");
}

}  // namespace
}  // namespace tavik::test
