// The helpers on a lead as the service lists them: only a boolean true
// counts, failures keep the list, and only the newest request's answer lands.
#include "leads_fixture.h"
#include "queued_tasks.h"

#include "core/leads/lead_help_model.h"

#include <mutex>

namespace tavik::test {
namespace {

class LeadHelpModelTest : public LeadsTest {
protected:
    LeadHelpModel::Env queued() { return {tasks_.runner(), nullptr}; }
    QueuedTasks tasks_;
};

TEST_F(LeadHelpModelTest, ListsInvitesAndRemovesWithTheWholeListInEachAnswer) {
    int calls = 0;
    gw().on("/team/lead-help", [&](const GatewayRequest& r) {
        ++calls;
        if (r.json.value("action", "") == "list") return Reply::json({{"ok", true}, {"members", {"m2", "m3"}}});
        // Removing the last helpers: "ok" alone empties the list.
        return Reply::json({{"ok", true}});
    });
    LeadHelpModel model("p1", queued());
    int told = 0;
    auto watch = model.observe([&] { ++told; });
    EXPECT_FALSE(model.canChange());
    model.load();
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.canChange());
    tasks_.settle();
    EXPECT_EQ(model.invited(), (std::set<std::string>{"m2", "m3"}));
    EXPECT_TRUE(model.loaded());
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(model.canChange());
    EXPECT_GE(told, 2);

    // Pressing an invited member's button removes them.
    model.toggle("m2");
    tasks_.settle();
    const auto sent = gw().requests("/team/lead-help");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json.value("seat", "?"), "");
    EXPECT_EQ(sent[1].json.value("personId", ""), "p1");
    EXPECT_EQ(sent[1].json.value("action", ""), "remove");
    EXPECT_EQ(sent[1].json.value("seat", ""), "m2");
    EXPECT_EQ(sent[1].json.value("token", ""), "tok-123");
    EXPECT_TRUE(model.invited().empty());
    EXPECT_TRUE(model.loaded());
}

TEST_F(LeadHelpModelTest, FailuresShowTheirTextAndKeepTheList) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        int status;
        const char* shown;
    } cases[] = {
        {"ok as a string", {{"ok", "true"}, {"members", {"m9"}}}, 200, LeadHelpModel::kRefused},
        {"the service's words",
         {{"ok", false}, {"error", "Only the lead's setter can invite."}},
         200,
         "Only the lead's setter can invite."},
        {"an error of another type", {{"ok", false}, {"error", 3}}, 200, LeadHelpModel::kRefused},
        {"an error status", {{"error", "nope"}}, 500, LeadHelpModel::kUnreachable},
    };
    for (const auto& c : cases) {
        gw().on("/team/lead-help", Reply::json({{"ok", true}, {"members", {"m2"}}}));
        LeadHelpModel model("p1", queued());
        model.load();
        tasks_.settle();
        ASSERT_TRUE(model.loaded());
        gw().on("/team/lead-help", Reply::json(c.reply, c.status));
        model.toggle("m3");
        tasks_.settle();
        EXPECT_EQ(model.error().value_or("(none)"), c.shown) << c.name;
        EXPECT_EQ(model.invited(), (std::set<std::string>{"m2"})) << c.name;
        EXPECT_TRUE(model.loaded()) << c.name;
        EXPECT_FALSE(model.busy()) << c.name;
    }

    // A refused connection, before any list came: the buttons stay off.
    pointAt("http://127.0.0.1:1");
    LeadHelpModel model("p1", queued());
    model.load();
    tasks_.settle();
    EXPECT_EQ(model.error(), std::string(LeadHelpModel::kUnreachable));
    EXPECT_FALSE(model.loaded());
    EXPECT_FALSE(model.canChange());
    // Trying again clears the error while it runs.
    model.tryAgain();
    EXPECT_FALSE(model.error());
    EXPECT_TRUE(model.busy());
}

TEST_F(LeadHelpModelTest, ASlowOlderAnswerDoesNotReplaceANewerList) {
    std::mutex mutex;
    int answered = 0;
    gw().on("/team/lead-help", [&](const GatewayRequest&) {
        std::lock_guard lock(mutex);
        // The first answer to arrive is the newer list.
        return ++answered == 1 ? Reply::json({{"ok", true}, {"members", {"m3"}}})
                               : Reply::json({{"ok", true}, {"members", {"m2"}}});
    });
    LeadHelpModel model("p1", queued());
    model.load();
    model.tryAgain();
    ASSERT_EQ(tasks_.size(), 2u);
    ASSERT_TRUE(tasks_.runNewest());
    MainThread::drain();
    EXPECT_EQ(model.invited(), (std::set<std::string>{"m3"}));
    EXPECT_FALSE(model.busy());
    ASSERT_TRUE(tasks_.runOne());
    MainThread::drain();
    EXPECT_EQ(model.invited(), (std::set<std::string>{"m3"}));

    // An answer for a model that is gone is dropped.
    {
        LeadHelpModel gone("p1", queued());
        gone.load();
    }
    tasks_.settle();
}

TEST_F(LeadHelpModelTest, OffersActiveTeammatesButTheOwnerAndMe) {
    auto member = [](std::string id, std::string role, bool active = true) {
        TeamMember m;
        m.id = std::move(id);
        m.role = std::move(role);
        m.active = active;
        return m;
    };
    const auto offered =
        LeadHelpModel::offered({member("team_owner", "owner"), member("m1", "setter"), member("m2", "closer"),
                                member("m3", "both", false), member("m4", "manager")},
                               "m1");
    std::vector<std::string> ids;
    for (const auto& m : offered) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m2", "m4"}));
}

}  // namespace
}  // namespace tavik::test
