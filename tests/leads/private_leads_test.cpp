#include "core/leads/private_leads.h"

#include "core/health/health_log.h"
#include "core/messaging/inbox_hooks.h"
#include "core/messaging/thread_query.h"
#include "leads_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using Names = std::vector<std::string>;

class PrivateLeadsTest : public LeadsTest {
protected:
    void summaries(const std::string& person) {
        for (const char* kind : {"chat", "call_transcript", "call_evidence", "inbox_state"})
            exec(std::string("INSERT INTO summaries(id, person_id, kind, body, generated_at, updated_at) VALUES('s_") +
                 person + "_" + kind + "','" + person + "','" + kind + "','text',1,1)");
    }
    // The service requests that arrived, as "path body-without-token".
    std::vector<std::string> erasures() {
        PrivateLeads::settleErasures();
        std::vector<std::string> out;
        for (const auto& r : gw().requests()) {
            auto body = r.json;
            EXPECT_EQ(body.value("token", ""), "tok-123") << r.path;
            EXPECT_FALSE(r.header("Authorization")) << r.path;
            // Only what says whom to forget; the call adds its own fields.
            const nlohmann::json named = {{"names", body["names"]}, {"prefixes", body["prefixes"]}};
            out.push_back(r.path + " " + named.dump());
        }
        gw().clearLog();
        return out;
    }

    struct Prompt {
        std::string name;
        bool unhiding = false;
        std::function<void()> accepted;
    };
    std::vector<Prompt> prompts_;
    void watchPrompts() {
        PrivateLeads::installPresenter([this](const std::string& name, bool unhiding, std::function<void()> accepted) {
            prompts_.push_back({name, unhiding, std::move(accepted)});
        });
    }
};

TEST_F(PrivateLeadsTest, APrivateOrArchivedThreadMakesTheLeadPrivate) {
    lead("p_archived", "Ann", "ann", 0, 1);
    lead("p_hidden", "Bo", "bo", 1, 0);
    lead("p_open", "Cy", "cy");
    exec("INSERT INTO threads(id, person_id, channel, private, updated_at) VALUES('t_orphan','','instagram',1,1)");
    exec("INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t_open2','p_hidden','instagram',1)");

    for (const auto& [person, expected] : std::vector<std::pair<std::string, bool>>{
             {"p_archived", true}, {"p_hidden", true}, {"p_open", false}, {"", false}, {"nobody", false}})
        EXPECT_EQ(PrivateLeads::isPrivate(person, env()), expected) << person;
    EXPECT_EQ(PrivateLeads::personIds(env()), (std::set<std::string>{"p_archived", "p_hidden"}));
}

TEST_F(PrivateLeadsTest, KeysOwnedAndNamesMentioned) {
    const std::vector<std::string> one{"person/p1"};
    for (const auto& [key, owned] : std::vector<std::pair<std::string, bool>>{{"person/p1", true},
                                                                              {"person/p1/thread/t9", true},
                                                                              {"person/p10", false},
                                                                              {"person/p1x", false},
                                                                              {"Person/p1", false},
                                                                              {"person/", false}})
        EXPECT_EQ(PrivateLeads::owns(key, one), owned) << key;
    EXPECT_FALSE(PrivateLeads::owns("person/p1", {}));

    struct Case {
        std::string name, handle;
        Names expected;
    };
    for (const auto& c : std::vector<Case>{
             {"Ann Lee", "@annie", {"annie", "Ann Lee"}},
             {"Ann", "@anna", {"anna"}},
             {"  Ann  Lee ", "@a", {"Ann  Lee"}},
             {"Zoë Ab", "z@@oë", {"Zoë Ab"}},  // "zoë" is three characters
             {"Team TAVIK", "tavikfan", {}},
             {"Jo Bo", "👩‍👩‍👧‍👦x", {"Jo Bo"}},  // one family emoji and a letter: two characters
             {"", "", {}}}) {
        EXPECT_EQ(PrivateLeads::names(c.name, c.handle), c.expected) << c.name << " / " << c.handle;
    }
}

TEST_F(PrivateLeadsTest, ForgettingErasesSummariesHereAndAsksTheServiceWhateverItAnswers) {
    lead("p1", "Ann Lee", "@annlee");
    summaries("p1");
    summaries("p2");
    gw().on("/brain/erase", Reply::json({{"error", "down"}}, 500));
    const auto degradedBefore = HealthLog::shared().degraded();

    PrivateLeads::forget("p1", "Ann Lee", "@annlee", env());
    EXPECT_EQ(rows("SELECT 1 FROM summaries WHERE person_id = 'p1'"), 2);
    EXPECT_EQ(rows("SELECT 1 FROM summaries WHERE person_id = 'p1' AND kind LIKE 'call_%'"), 2);
    EXPECT_EQ(rows("SELECT 1 FROM summaries WHERE person_id = 'p2'"), 4);
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'summaries' AND op = 'delete' AND key IN "
                   "('s_p1_chat','s_p1_inbox_state')"),
              2);
    const std::string body = R"({"names":["annlee","Ann Lee"],"prefixes":["person/p1"]})";
    EXPECT_EQ(erasures(), (Names{"/brain/erase " + body, "/brain/read/redact " + body}));
    EXPECT_EQ(HealthLog::shared().degraded(), degradedBefore);

    // Nobody left to name: an empty list still goes.
    PrivateLeads::forget("p2", "Bo", "@b", env());
    EXPECT_EQ(erasures(), (Names{R"(/brain/erase {"names":[],"prefixes":["person/p2"]})",
                                 R"(/brain/read/redact {"names":[],"prefixes":["person/p2"]})"}));
    PrivateLeads::forget("", "Ann Lee", "@annlee", env());
    EXPECT_TRUE(erasures().empty());
}

TEST_F(PrivateLeadsTest, AnOwnersArchiveForgetsTheLead) {
    lead("p1", "Ann Lee", "annlee");
    summaries("p1");
    InboxHooks hooks;
    hooks.forgetLead = [this](const std::string& person, const std::string& name, const std::string& handle) {
        PrivateLeads::forget(person, name, handle, env());
    };
    InboxHooks::install(hooks);
    ThreadQuery::setArchived(*db_, clock_, "setter", "t_p1", true);
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 4);
    ThreadQuery::setArchived(*db_, clock_, "owner", "t_p1", true);
    InboxHooks::install({});
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 2);
    EXPECT_EQ(erasures().size(), 2u);
    EXPECT_TRUE(PrivateLeads::isPrivate("p1", env()));
}

TEST_F(PrivateLeadsTest, ReconcileForgetsEachPrivateLeadOncePerRunAndOnlyForTheOwner) {
    lead("p1", "Ann Lee", "annlee", 1, 0);
    lead("p2", "Bo Ray", "boray", 0, 1);
    lead("p3", "Cy Day", "cyday");
    signInAs("setter");
    PrivateLeads::reconcileOwnerOnly(env());
    EXPECT_TRUE(erasures().empty());

    signInAs("owner");
    PrivateLeads::reconcileOwnerOnly(env());
    auto first = erasures();
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (Names{R"(/brain/erase {"names":["annlee","Ann Lee"],"prefixes":["person/p1"]})",
                            R"(/brain/erase {"names":["boray","Bo Ray"],"prefixes":["person/p2"]})",
                            R"(/brain/read/redact {"names":["annlee","Ann Lee"],"prefixes":["person/p1"]})",
                            R"(/brain/read/redact {"names":["boray","Bo Ray"],"prefixes":["person/p2"]})"}));

    // Nothing changed: one statement, no request.
    int statements = 0;
    auto count = [](unsigned, void* n, void*, void*) {
        ++*static_cast<int*>(n);
        return 0;
    };
    db_->read([&](sqlite3* h) { sqlite3_trace_v2(h, SQLITE_TRACE_STMT, count, &statements); });
    PrivateLeads::reconcileOwnerOnly(env());
    db_->read([&](sqlite3* h) { sqlite3_trace_v2(h, 0, nullptr, nullptr); });
    EXPECT_EQ(statements, 1);
    EXPECT_TRUE(erasures().empty());

    // Brought back and hidden again: forgotten again. A restart forgets all.
    exec("UPDATE threads SET private = 0 WHERE id = 't_p1'");
    PrivateLeads::reconcileOwnerOnly(env());
    exec("UPDATE threads SET private = 1 WHERE id = 't_p1'");
    PrivateLeads::reconcileOwnerOnly(env());
    EXPECT_EQ(erasures().size(), 2u);
    PrivateLeads::resetForTesting();
    PrivateLeads::reconcileOwnerOnly(env());
    EXPECT_EQ(erasures().size(), 4u);
}

TEST_F(PrivateLeadsTest, HidingAndUnhidingAskTheOwnerAndCheckTheRoleAgainOnAcceptance) {
    lead("p1", "", "annlee", 0, 1);
    summaries("p1");
    watchPrompts();
    signInAs("setter");
    PrivateLeads::toggle("t_p1", "p1", "", "annlee", false, env());
    EXPECT_TRUE(prompts_.empty());

    signInAs("owner");
    // An archived thread that is not private is offered for hiding.
    PrivateLeads::toggle("t_p1", "p1", "", "annlee", false, env());
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].name, "annlee");
    EXPECT_FALSE(prompts_[0].unhiding);
    signInAs("manager");
    prompts_[0].accepted();
    EXPECT_EQ(text("SELECT private FROM threads WHERE id = 't_p1'"), "0");
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 4);

    signInAs("owner");
    prompts_[0].accepted();
    EXPECT_EQ(text("SELECT private FROM threads WHERE id = 't_p1'"), "1");
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 2);
    EXPECT_EQ(erasures().size(), 2u);

    PrivateLeads::toggle("t_p1", "p1", "Ann Lee", "annlee", true, env());
    ASSERT_EQ(prompts_.size(), 2u);
    EXPECT_EQ(prompts_[1].name, "Ann Lee");
    EXPECT_TRUE(prompts_[1].unhiding);
    signInAs("setter");
    prompts_[1].accepted();
    EXPECT_EQ(text("SELECT private FROM threads WHERE id = 't_p1'"), "1");
    signInAs("owner");
    prompts_[1].accepted();
    EXPECT_EQ(text("SELECT private FROM threads WHERE id = 't_p1'"), "0");
    // Nothing comes back, and the archive keeps the lead private.
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 2);
    EXPECT_TRUE(PrivateLeads::isPrivate("p1", env()));
    EXPECT_TRUE(erasures().empty());
}

}  // namespace
}  // namespace tavik::test
