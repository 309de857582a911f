// The assignment editor against the loopback gateway: when it calls, what it
// sends, how the draft follows the team, and which replies it drops.
#include "core/leads/assignment_editor.h"
#include "leads/leads_fixture.h"
#include "leads/queued_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

json member(const std::string& id, int share) {
    auto m = AssignmentMember::forTeammate(id);
    m.share = share;
    return m.toJson();
}

json person(const std::string& id, const std::string& role) {
    return {{"id", id}, {"name", "Name of " + id}, {"role", role}};
}

class AssignmentEditorTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        AssignmentEditor::forgetRemembered();
        answer(settled());
        gw().on(AssignmentEditor::kPath, [this](const GatewayRequest&) {
            std::lock_guard lock(mutex_);
            return reply_;
        });
        editor_ = makeEditor();
    }
    void TearDown() override {
        editor_.reset();
        queue_.settle();
        AssignmentEditor::forgetRemembered();
        LeadsTest::TearDown();
    }

    std::unique_ptr<AssignmentEditor> makeEditor() {
        return std::make_unique<AssignmentEditor>(AssignmentEditor::Env{queue_.runner(), &clock_});
    }
    // The team: an owner, a "both", a setter, a closer and a manager.
    static json team() {
        return {person("O", "owner"), person("B", "both"), person("S", "setter"), person("C", "closer"),
                person("M", "manager")};
    }
    static json snapshotWith(json setterMembers, json closerMembers, json setterRules = json::array()) {
        AssignmentPolicy policy;
        policy.version = 4;
        policy.updatedAt = 1700000123.5;
        json p = policy.toJson();
        p["setter"]["members"] = std::move(setterMembers);
        p["setter"]["rules"] = std::move(setterRules);
        p["closer"]["members"] = std::move(closerMembers);
        return {{"configured", true},
                {"policy", p},
                {"team", team()},
                {"loads", {{"setter", json::object()}}},
                {"evidence", json::object()},
                {"recommendations", {{"setter", nullptr}}}};
    }
    // A policy already in step with the team: loading it leaves the draft clean.
    static json settled() {
        return snapshotWith({member("O", 34), member("B", 33), member("S", 33)},
                            {member("O", 34), member("B", 33), member("C", 33)});
    }
    void answer(const json& body, int status = 200) {
        std::lock_guard lock(mutex_);
        reply_ = Reply::json(body, status);
    }
    void run(const std::string& action) {
        editor_->request(action);
        queue_.settle();
    }
    std::size_t calls() { return gw().requests(AssignmentEditor::kPath).size(); }
    json lastBody() { return gw().requests(AssignmentEditor::kPath).back().json; }
    std::vector<int> shares(const AssignmentPlan& plan) const {
        std::vector<int> out;
        for (const auto& m : plan.members) out.push_back(m.share);
        return out;
    }
    std::vector<std::string> ids(const AssignmentPlan& plan) const {
        std::vector<std::string> out;
        for (const auto& m : plan.members) out.push_back(m.id);
        return out;
    }

    QueuedTasks queue_;
    std::unique_ptr<AssignmentEditor> editor_;
    std::mutex mutex_;
    Reply reply_;
};

TEST_F(AssignmentEditorTest, LoadsAreSkippedWhileRecentDirtyOrBusy) {
    run("load");
    ASSERT_EQ(calls(), 1u);
    EXPECT_EQ(lastBody()["action"], "load");
    EXPECT_FALSE(lastBody().contains("policy"));
    ASSERT_TRUE(editor_->snapshot());
    EXPECT_FALSE(editor_->dirty());
    EXPECT_EQ(editor_->notice(), std::nullopt);
    EXPECT_EQ(editor_->loadedAt(), clock_.now());
    EXPECT_FALSE(editor_->busy());

    clock_.advance(10);
    run("load");
    EXPECT_EQ(calls(), 1u);
    clock_.advance(21);
    run("load");
    EXPECT_EQ(calls(), 2u);

    // Edits pending: however long ago the load, a load would overwrite them.
    clock_.advance(60);
    AssignmentPlan plan = editor_->plan();
    plan.mode = "even";
    editor_->setPlan(plan);
    ASSERT_TRUE(editor_->dirty());
    run("load");
    EXPECT_EQ(calls(), 2u);
    EXPECT_EQ(editor_->plan().mode, "even");

    // One request at a time; a second is dropped, not queued.
    editor_->request("save");
    EXPECT_TRUE(editor_->busy());
    EXPECT_FALSE(editor_->refreshing());
    editor_->request("preview");
    EXPECT_EQ(queue_.size(), 1u);
    queue_.settle();
    EXPECT_EQ(calls(), 3u);
    EXPECT_EQ(lastBody()["action"], "save");
}

TEST_F(AssignmentEditorTest, TheDraftFollowsTheTeam) {
    // An empty setter plan, and a closer split of 100 with a rule for a teammate
    // who holds no closer slot.
    answer(snapshotWith(json::array(), {member("O", 50), member("B", 25), member("C", 25)},
                        {{{"id", "R1"}, {"source", "dm"}, {"keyword", ""}, {"target", "M"}},
                         {{"id", "R2"}, {"source", "dm"}, {"keyword", "price"}, {"target", "S"}}}));
    run("load");
    EXPECT_EQ(ids(editor_->draft().setter), (std::vector<std::string>{"O", "B", "S"}));
    EXPECT_EQ(shares(editor_->draft().setter), (std::vector<int>{34, 33, 33}));
    EXPECT_EQ(ids(editor_->draft().closer), (std::vector<std::string>{"O", "B", "C"}));
    EXPECT_EQ(shares(editor_->draft().closer), (std::vector<int>{50, 25, 25}));
    ASSERT_EQ(editor_->draft().setter.rules.size(), 1u);
    EXPECT_EQ(editor_->draft().setter.rules[0].id, "R2");
    EXPECT_EQ(editor_->notice(), AssignmentEditor::kTeamChanged);
    EXPECT_TRUE(editor_->dirty());
    EXPECT_EQ(editor_->person("S")->name, "Name of S");
    EXPECT_EQ(editor_->person("nobody"), std::nullopt);

    // A teammate who left: the split that no longer totals 100 is reset, with
    // locks and bounds dropped; a newcomer to a whole split joins at 0 quietly.
    auto locked = AssignmentMember::forTeammate("O");
    locked.share = 50;
    locked.locked = true;
    locked.min = 10;
    locked.paused = true;
    AssignmentEditor::forgetRemembered();
    answer(snapshotWith({locked.toJson(), member("gone", 50)},
                        {member("O", 40), member("B", 30), member("C", 20), member("X", 10)}));
    editor_ = makeEditor();
    run("load");
    const auto& setter = editor_->draft().setter;
    EXPECT_EQ(ids(setter), (std::vector<std::string>{"O", "B", "S"}));
    EXPECT_EQ(shares(setter), (std::vector<int>{34, 33, 33}));
    EXPECT_FALSE(setter.members[0].locked);
    EXPECT_EQ(setter.members[0].min, 0);
    EXPECT_TRUE(setter.members[0].paused);
    EXPECT_EQ(shares(editor_->draft().closer), (std::vector<int>{34, 33, 33}));
    EXPECT_EQ(editor_->notice(), AssignmentEditor::kTeamChanged);

    AssignmentEditor::forgetRemembered();
    answer(snapshotWith({member("O", 60), member("B", 40)}, json::array({member("O", 100)})));
    editor_ = makeEditor();
    run("load");
    ASSERT_EQ(editor_->error(), std::nullopt);
    EXPECT_EQ(shares(editor_->draft().setter), (std::vector<int>{60, 40, 0}));
    EXPECT_EQ(shares(editor_->draft().closer), (std::vector<int>{100, 0, 0}));
    EXPECT_EQ(editor_->notice(), std::nullopt);
    EXPECT_TRUE(editor_->dirty());
}

TEST_F(AssignmentEditorTest, SaveAndPreviewSendTheDraftAsEdited) {
    // Nothing loaded: the expected version is the integer 0.
    run("save");
    ASSERT_EQ(calls(), 1u);
    json body = lastBody();
    EXPECT_EQ(body["action"], "save");
    EXPECT_TRUE(body["expectedVersion"].is_number_integer());
    EXPECT_EQ(body["expectedVersion"], 0);
    EXPECT_EQ(body["policy"], AssignmentPolicy{}.toJson());
    EXPECT_EQ(body["token"], "tok-123");
    // The save's snapshot was reset by the team, yet the notice says saved.
    EXPECT_EQ(editor_->notice(), AssignmentEditor::kSaved);
    ASSERT_TRUE(editor_->snapshot());

    AssignmentPlan plan = editor_->draft().closer;
    editor_->setSlot("closer");
    plan.fallback = "unassigned";
    editor_->setPlan(plan);
    EXPECT_EQ(editor_->notice(), std::nullopt);
    editor_->setSource("comment");
    editor_->setOpening("how much?");

    struct Case {
        json reply;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{{"preview", {{"memberName", "Ann"}, {"why", "Least busy"}}}, {"other", 1}}, "Ann \u00B7 Least busy"},
        {json::object(), "Unassigned \u00B7 No eligible teammate"},
        {{{"preview", "Ann"}}, "Unassigned \u00B7 No eligible teammate"},
        {{{"preview", {{"memberName", ""}, {"why", ""}}}}, "Unassigned \u00B7 "},
    };
    for (const auto& c : cases) {
        answer(c.reply);
        run("preview");
        EXPECT_EQ(editor_->preview(), c.line) << c.reply.dump();
    }
    body = lastBody();
    EXPECT_EQ(body["slot"], "closer");
    EXPECT_EQ(body["source"], "comment");
    EXPECT_EQ(body["text"], "how much?");
    EXPECT_EQ(body["expectedVersion"], 1700000123.5);
    EXPECT_EQ(body["policy"]["closer"]["fallback"], "unassigned");
    EXPECT_TRUE(editor_->dirty());

    // Writing the plan, even unchanged, clears the preview line.
    editor_->setPlan(editor_->plan());
    EXPECT_EQ(editor_->preview(), std::nullopt);
}

TEST_F(AssignmentEditorTest, FailuresShowTheirDescriptionAndKeepTheDraft) {
    answer(snapshotWith({member("O", 50), member("B", 25), member("S", 25)},
                        {member("O", 50), member("B", 50), member("C", 0)}));
    run("load");
    const AssignmentSnapshot loaded = *editor_->snapshot();
    AssignmentPlan plan = editor_->plan();
    plan.members[0].capacity = 3;
    editor_->setPlan(plan);
    const AssignmentPolicy edited = editor_->draft();

    json incomplete = snapshotWith(json::array(), json::array());
    incomplete.erase("loads");
    answer(incomplete);
    run("save");
    ASSERT_TRUE(editor_->error());
    EXPECT_NE(editor_->error()->find("\"loads\""), std::string::npos) << *editor_->error();
    EXPECT_EQ(editor_->draft(), edited);
    EXPECT_EQ(editor_->snapshot(), loaded);
    EXPECT_FALSE(editor_->busy());

    answer({{"error", "stale policy"}}, 409);
    run("save");
    EXPECT_EQ(editor_->error(), "409 stale policy");
    EXPECT_EQ(editor_->draft(), edited);
    EXPECT_TRUE(editor_->dirty());

    // A draft that cannot be written makes no call.
    const std::size_t before = calls();
    plan.members[0].id = "\xFF";
    editor_->setPlan(plan);
    run("preview");
    EXPECT_EQ(calls(), before);
    ASSERT_TRUE(editor_->error());
    EXPECT_NE(editor_->error()->find("could not be written"), std::string::npos);
    EXPECT_FALSE(editor_->busy());

    // A load the user edited past lands but is not adopted.
    editor_->setDraft(editor_->snapshot()->policy);
    clock_.advance(31);
    answer(snapshotWith(json::array(), json::array()));
    editor_->request("load");
    editor_->setPlan(plan);
    queue_.settle();
    EXPECT_EQ(editor_->snapshot(), loaded);
    EXPECT_EQ(editor_->plan(), plan);
    EXPECT_EQ(editor_->error(), std::nullopt);
}

TEST_F(AssignmentEditorTest, ASnapshotBelongsToTheAccountThatLoadedIt) {
    run("load");
    ASSERT_EQ(calls(), 1u);

    // A new editor for the same account starts loaded, reconciled, without a call.
    clock_.advance(5);
    editor_ = makeEditor();
    ASSERT_TRUE(editor_->snapshot());
    EXPECT_EQ(shares(editor_->draft().setter), (std::vector<int>{34, 33, 33}));
    run("load");
    EXPECT_EQ(calls(), 1u);

    // The reply to a load asked for before a switch of account is dropped.
    clock_.advance(30);
    editor_->request("load");
    signInAs("setter");
    answer(snapshotWith(json::array({member("O", 100)}), json::array()));
    queue_.settle();
    EXPECT_EQ(calls(), 2u);
    EXPECT_EQ(editor_->snapshot()->policy.setter.members.size(), 3u);
    EXPECT_EQ(editor_->error(), std::nullopt);
    EXPECT_FALSE(editor_->busy());

    // The next request empties the editor and forgets the old account's snapshot.
    editor_->request("save");
    EXPECT_EQ(editor_->snapshot(), std::nullopt);
    EXPECT_EQ(editor_->draft().setter.members.size(), 0u);
    EXPECT_EQ(editor_->loadedAt(), AssignmentEditor::kDistantPast);
    queue_.settle();
    EXPECT_EQ(lastBody()["expectedVersion"], 0);

    signIn([] {
        AccountCredential c;
        c.token = "tok-123";
        c.email = "Coach@Example.com";
        return c;
    }());
    EXPECT_EQ(makeEditor()->snapshot(), std::nullopt);

    // Nobody signed in: nothing is remembered, and the call fails with its own words.
    signOut();
    editor_ = makeEditor();
    run("load");
    EXPECT_EQ(editor_->snapshot(), std::nullopt);
    EXPECT_TRUE(editor_->error());
    EXPECT_EQ(makeEditor()->snapshot(), std::nullopt);
}

}  // namespace
}  // namespace tavik::test
