// Inviting a teammate: the form's checks, the request, the reply's seat, the
// local row (new, existing or archived) and the "general" channel.
#include "team_fixture.h"

#include "core/team/owner_identity.h"
#include "core/team/team_invite_identity.h"

namespace tavik::test {
namespace {

class TeamInviteTest : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        signIn(credential("boss@ex.com", std::nullopt, std::nullopt, std::nullopt, true, "Boss Lady"));
        addMember("team_owner", "Boss Lady", "boss@ex.com", "owner");
        store().load();
    }
    TeamStore::InviteResult invite(const std::string& name, const std::string& email, const std::string& role) {
        std::optional<TeamStore::InviteResult> result;
        store().invite(name, email, role, [&](TeamStore::InviteResult r) { result = std::move(r); });
        EXPECT_TRUE(settle([&] { return result.has_value(); }));
        return result.value_or(TeamStore::InviteResult{});
    }
    int inGeneral(const std::string& id) {
        return count("SELECT COUNT(*) FROM channel_members WHERE channel_id = 'general' AND member_id = '" + id + "'");
    }
};

TEST_F(TeamInviteTest, TheEmailCheck) {
    const std::string local(244, 'a');
    struct Case {
        std::string email;
        bool valid;
    };
    for (const auto& k : std::vector<Case>{{"a@b.c", true},
                                           {"  Mia@Ex.Com \n", true},
                                           {"a@bc", false},
                                           {"a b@c.d", false},
                                           {"a@b@c.d", false},
                                           {local + "@ex.com.io", true},       // 254
                                           {local + "@ex.com.iox", false}}) {  // 255
        EXPECT_EQ(TeamInviteIdentity::validEmail(k.email), k.valid) << k.email.size();
    }
}

TEST_F(TeamInviteTest, RefusedFormValuesNeverReachTheServer) {
    EXPECT_EQ(invite("  \n", "a@b.c", "setter").error, "Add their name.");
    EXPECT_EQ(invite("Al", std::string(245, 'a') + "@ex.com.io", "setter").error, "Add their email address.");
    EXPECT_EQ(invite("Al", "al@nowhere", "setter").error, "Add their email address.");
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(TeamInviteTest, ANewTeammateIsRecordedUnderTheServersSeatAndJoinsGeneral) {
    gw().on("/team/invite", Reply::json({{"members", {{{"email", "NIA@ex.com"}, {"seat", "team_srv1"}}}},
                                         {"sent", true},
                                         {"org", "Coaching Co"}}));
    auto result = invite(" Nia ", "  NIA@Ex.com ", "closer");
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_TRUE(result.member);
    EXPECT_EQ(result.member->id, "team_srv1");
    EXPECT_EQ(result.member->email, "nia@ex.com");
    EXPECT_EQ(result.member->role, "closer");
    EXPECT_TRUE(result.sent);

    auto sent = gw().requests("/team/invite").at(0).json;
    EXPECT_EQ(sent["email"], "nia@ex.com");
    EXPECT_EQ(sent["name"], "Nia");
    EXPECT_EQ(sent["role"], "closer");
    EXPECT_EQ(sent["inviter"], "Boss Lady") << "the signed-in user invites";
    const auto seat = sent["seat"].get<std::string>();
    EXPECT_EQ(seat.rfind("team_", 0), 0u);
    EXPECT_EQ(seat.size(), 17u);

    EXPECT_EQ(inGeneral("team_srv1"), 1);
    EXPECT_EQ(seats().org(), "Coaching Co");
    ASSERT_EQ(seats().members().size(), 1u);
    EXPECT_EQ(seats().members()[0].status, "invited");
}

TEST_F(TeamInviteTest, TheFounderInvitesUnderTheFounderName) {
    Preferences::standard().set(OwnerIdentity::kEmailKey, "boss@ex.com");
    Preferences::standard().set(OwnerIdentity::kNameKey, "Founder");
    gw().on("/team/invite", Reply::json(json::object()));
    auto result = invite("Nia", "nia@ex.com", "setter");
    ASSERT_FALSE(result.error);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(gw().requests("/team/invite").at(0).json["inviter"], "Founder");
    // The proposed seat stands when the reply names none.
    EXPECT_EQ(result.member->id, gw().requests("/team/invite").at(0).json["seat"]);
}

TEST_F(TeamInviteTest, AGatewayFailureShowsTheServersTextAlone) {
    gw().on("/team/invite", Reply::json({{"error", "taken"}}, 409));
    auto result = invite("Nia", "nia@ex.com", "setter");
    EXPECT_EQ(result.error, "taken");
    EXPECT_FALSE(result.member);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team"), 1);
}

TEST_F(TeamInviteTest, AnActiveMemberIsUpdatedInPlace) {
    addMember("m1", "Mia", "Mia@Ex.com", "setter");
    store().load();
    gw().on("/team/invite", Reply::json({{"members", {{{"email", "mia@ex.com"}}}}}));
    auto result = invite("Mia Rose", "mia@ex.com", "both");
    ASSERT_FALSE(result.error);
    EXPECT_EQ(gw().requests("/team/invite").at(0).json["seat"], "m1");
    EXPECT_EQ(result.member->name, "Mia Rose");
    EXPECT_EQ(result.member->role, "both");
    EXPECT_EQ(changes().back().op, "update");
    EXPECT_EQ(inGeneral("m1"), 0) << "an existing member is not added again";

    // When the server keeps another seat for her, nothing is written here.
    gw().on("/team/invite", Reply::json({{"members", {{{"email", "mia@ex.com"}, {"seat", "m2"}}}}}));
    const auto logged = changes().size();
    EXPECT_EQ(invite("Mia", "mia@ex.com", "setter").error,
              "This teammate\u2019s access was saved. Wait for the team to sync before retrying on this Mac.");
    EXPECT_EQ(changes().size(), logged);
}

TEST_F(TeamInviteTest, AnArchivedMemberComesBackActive) {
    addMember("a1", "Ann", "ann@ex.com", "closer", false);
    store().load();
    gw().on("/team/invite", Reply::json({{"members", {{{"email", "ann@ex.com"}, {"seat", "a1"}}}}}));
    auto result = invite("Ann B", "ann@ex.com", "setter");
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_TRUE(result.member);
    EXPECT_EQ(result.member->id, "a1");
    EXPECT_TRUE(result.member->active);
    EXPECT_EQ(result.member->role, "setter");
    EXPECT_EQ(count("SELECT COUNT(*) FROM team WHERE id = 'a1'"), 1);
}

TEST_F(TeamInviteTest, ALocalWriteThatFailsSaysSo) {
    gw().on("/team/invite", Reply::json(json::object()));
    db().setWriteEnabled([] { return false; });
    EXPECT_EQ(invite("Nia", "nia@ex.com", "setter").error, "Saved on the server, but not on this Mac. Try again.");
}

}  // namespace
}  // namespace tavik::test
