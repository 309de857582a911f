// The profile tab's headless state: the contact record and the stored read
// loaded off the main thread, the unfolded sections, and the marks.
#include "core/leads/profile_tab_model.h"
#include "core/health/health_log.h"
#include "core/leads/profile_query.h"
#include "leads/leads_fixture.h"
#include "leads/queued_tasks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavik::test {
namespace {

class ProfileTabModelTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        HealthLog::shared().resetForTesting();
        model_ = std::make_unique<ProfileTabModel>(ProfileTabModel::Env{queue_.runner(), env()});
    }
    void TearDown() override {
        model_.reset();
        MainThread::drain();
        LeadsTest::TearDown();
    }

    static ThreadRowModel row(const std::string& id, bool isPrivate = false, bool archived = false) {
        ThreadRowModel r;
        r.id = id;
        r.isPrivate = isPrivate;
        r.archived = archived;
        return r;
    }
    void read(const std::string& person, const std::string& body) {
        exec("INSERT OR REPLACE INTO summaries(id, person_id, kind, body, generated_at, updated_at) VALUES('s_" +
             person + "','" + person + "','chat','" + body + "', 1, 1)");
    }
    void show(const ThreadRowModel& r, std::int64_t revision) {
        model_->show(r, revision);
        queue_.settle();
    }
    std::set<std::string> open() const { return model_->open(); }

    QueuedTasks queue_;
    std::unique_ptr<ProfileTabModel> model_;
};

TEST_F(ProfileTabModelTest, TheContactRecordReadsAsStored) {
    exec(
        "INSERT INTO people(id, display_name, handle, email, setter_id, ig_followers, ig_verified, follows_us, "
        "first_seen_at, updated_at) VALUES('p1', 'Ann', '@@ann@', 'ann@example.com', 'm2', 1200, 2, 1, 1690000000.5, "
        "1)");
    exec("INSERT INTO people(id, display_name, deleted, updated_at) VALUES('gone', 'Gone', 1, 1)");
    const auto p = ProfileQuery::load(*db_, "p1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->displayName, "Ann");
    EXPECT_EQ(p->email, "ann@example.com");
    EXPECT_EQ(p->phone, "");
    EXPECT_EQ(p->setterId, "m2");
    EXPECT_EQ(p->followers, 1200);
    EXPECT_EQ(p->firstSeenAt, 1690000000.5);
    EXPECT_EQ(p->lastActivityAt, std::nullopt);
    EXPECT_EQ(p->verified, false);  // a stored 2 is not a yes
    EXPECT_EQ(p->followsUs, true);
    EXPECT_EQ(p->weFollow, std::nullopt);
    EXPECT_EQ(ProfileQuery::load(*db_, "gone"), std::nullopt);
    EXPECT_EQ(ProfileQuery::load(*db_, "nobody"), std::nullopt);

    show(row("p1"), 1);
    EXPECT_TRUE(model_->loaded());
    EXPECT_EQ(model_->person(), *p);
    EXPECT_EQ(model_->handleText(), "@ann");
    EXPECT_EQ(model_->key(), "p1#1");

    show(row("nobody"), 1);
    EXPECT_TRUE(model_->loaded());
    EXPECT_EQ(model_->person(), PersonProfile{});
    EXPECT_EQ(model_->handleText(), "");
}

TEST_F(ProfileTabModelTest, HandleTextAndOutboundOrigin) {
    const std::pair<const char*, const char*> handles[] = {
        {"", ""}, {"ann", "@ann"}, {"@ann", "@ann"}, {"@@ann@", "@ann"}, {"a@b", "@a@b"}};
    for (const auto& [stored, shown] : handles) EXPECT_EQ(ProfileTabModel::handleText(stored), shown) << stored;

    auto tag = [](std::string label, std::optional<std::string> facet, std::optional<std::string> id) {
        ThreadTag t;
        t.label = std::move(label);
        t.facet = std::move(facet);
        t.tagID = std::move(id);
        return t;
    };
    struct Case {
        ThreadTag tag;
        bool outbound;
    };
    const Case cases[] = {
        {tag("Anything", std::nullopt, "tag_origin_outbound"), true},
        {tag("  OUTBOUND\n", "origin", std::nullopt), true},
        {tag("  OUTBOUND\n", "Origin", std::nullopt), false},
        {tag("Outbound", std::nullopt, "tag_x"), false},
        {tag("inbound", "origin", "tag_origin_inbound"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ProfileTabModel::outboundOrigin({c.tag}), c.outbound) << c.tag.label;
}

TEST_F(ProfileTabModelTest, APrivateOrArchivedConversationLoadsNoRead) {
    lead("p1", "Ann", "ann", 0, 1);
    read("p1", R"({"reading": "Hidden", "quotes": ["q"]})");
    show(row("p1", false, true), 1);
    EXPECT_TRUE(model_->isPrivate());
    EXPECT_TRUE(model_->loaded());
    EXPECT_EQ(model_->person().displayName, "Ann");
    EXPECT_EQ(model_->chat(), std::nullopt);
    EXPECT_TRUE(open().empty());
}

TEST_F(ProfileTabModelTest, SectionsUnfoldOncePerLeadFromItsFirstRead) {
    lead("a", "A", "a");
    lead("b", "B", "b");
    read("a", R"({"quotes": ["q1"], "questions": ["when?"]})");
    show(row("a"), 1);
    EXPECT_EQ(open(), (std::set<std::string>{"quotes", "questions"}));
    model_->toggle("quotes");
    show(row("a"), 2);
    EXPECT_EQ(open(), (std::set<std::string>{"questions"})) << "a new revision keeps the user's folding";

    // B has no read yet: nothing unfolds, and its first read seeds later.
    show(row("b"), 2);
    EXPECT_TRUE(open().empty());
    EXPECT_EQ(model_->chat(), std::nullopt);
    read("b", R"({"quotes": ["q2"]})");
    show(row("b"), 3);
    EXPECT_EQ(open(), (std::set<std::string>{"quotes"}));
    ASSERT_TRUE(model_->chat());
    EXPECT_EQ(model_->chat()->quotes, (std::vector<std::string>{"q2"}));
}

TEST_F(ProfileTabModelTest, OvertakenLoadsAndLoadsForAnotherAccountAreDropped) {
    lead("a", "A", "a");
    lead("b", "B", "b");
    model_->show(row("a"), 1);
    model_->show(row("b"), 1);
    // B's load lands first; A's, overtaken, lands after it and is dropped.
    queue_.runNewest();
    MainThread::drain();
    queue_.settle();
    EXPECT_EQ(model_->person().displayName, "B");

    model_->show(row("a"), 2);
    queue_.runOne();
    AccountCredential other;
    other.token = "tok-2";
    other.email = "other@example.com";
    signIn(other);
    MainThread::drain();
    EXPECT_FALSE(model_->loaded());
    EXPECT_EQ(model_->person(), PersonProfile{});
}

TEST_F(ProfileTabModelTest, AMarkCountsOnlyOnceItIsStored) {
    lead("p1", "Ann", "ann");
    show(row("p1"), 1);
    int told = 0;
    auto watch = model_->observe([&] { ++told; });

    EXPECT_TRUE(model_->mark(Corrections::Subject::quote, "I need this by June", Corrections::Verdict::right));
    EXPECT_EQ(rows("SELECT 1 FROM corrections WHERE id LIKE 'cor_%' AND person_id = 'p1' AND subject = 'quote' AND "
                   "verdict = 'right' AND said = 'I need this by June' AND \"by\" = 'm1'"),
              1);
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 1);
    EXPECT_EQ(model_->marked("I need this by June"), Corrections::Verdict::right);
    EXPECT_EQ(told, 1);

    writable_ = false;
    EXPECT_FALSE(model_->mark(Corrections::Subject::summary, "Too expensive", Corrections::Verdict::wrong));
    EXPECT_EQ(model_->marked("Too expensive"), std::nullopt);
    writable_ = true;
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 1);
    EXPECT_EQ(told, 1);
    const auto notes = HealthLog::shared().entries();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().subsystem, "corrections");
}

TEST_F(ProfileTabModelTest, ASavedAssignmentIsReadAgainAtOnce) {
    lead("p1", "Ann", "ann");
    show(row("p1"), 1);
    exec("UPDATE people SET setter_id = 'm7' WHERE id = 'p1'");
    model_->reloadPerson();
    EXPECT_EQ(model_->person().setterId, "m7");
    exec("UPDATE people SET deleted = 1 WHERE id = 'p1'");
    model_->reloadPerson();
    EXPECT_EQ(model_->person().setterId, "m7") << "a failed read keeps what is shown";
}

}  // namespace
}  // namespace tavik::test
