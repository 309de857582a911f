// What a batch of store changes refreshes: the inbox rows, lead panels and
// the other worlds, and the owners of summaries rows read from the store.
#include "core/messaging/inbox_refresh_impact.h"
#include "core/messaging/workspace_refresh_impact.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace tavik {

void PrintTo(const InboxRefreshImpact& impact, std::ostream* os) {
    *os << "{reloadRows=" << impact.reloadRows << " allPanels=" << impact.allPanels << " panels=[";
    for (const auto& p : impact.panels) *os << p << ";";
    *os << "]}";
}

namespace test {
namespace {

using Surfaces = std::set<WorkspaceSurface>;
using S = WorkspaceSurface;

TavikDB::Change impactChange(const std::string& table, const std::string& key) {
    TavikDB::Change c;
    c.table = table;
    c.key = key;
    c.op = "upsert";
    c.actor = "native";
    return c;
}

// One summaries row of its own kind, so a lead may own many.
bool insertSummary(sqlite3* h, const std::string& id, const std::string& person) {
    return DemoSeed::exec(h,
                          "INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
                          "VALUES (?,?,?,?,?,?)",
                          {id, person, id, std::string("{}"), 1.0, 1.0});
}

InboxRefreshImpact rowsOnly() { return {true, false, {}}; }
InboxRefreshImpact everyPanel() { return {true, true, {}}; }
InboxRefreshImpact panelsOf(std::set<std::string> people, bool rows) { return {rows, false, std::move(people)}; }

TEST(InboxRefreshImpactTest, ClassifiesBatchesForRowsPanelsAndSurfaces) {
    const Surfaces all(WorkspaceSurfaces::kAll.begin(), WorkspaceSurfaces::kAll.end());
    struct Case {
        const char* name;
        std::vector<TavikDB::Change> batch;
        std::map<std::string, std::string> owners;
        InboxRefreshImpact impact;
        Surfaces surfaces;
    };
    const std::vector<Case> cases = {
        {"empty batch", {}, {}, {}, {}},
        {"presence, room reads and page imports refresh nothing",
         {impactChange("presence", "m1"), impactChange("team_reads", "r1"), impactChange("notion_pages", "n1")},
         {},
         {},
         {}},
        {"a lead's row", {impactChange("people", "person/p1")}, {}, panelsOf({"p1"}, true), all},
        {"a lead's row keyed without its prefix", {impactChange("people", "p2")}, {}, panelsOf({"p2"}, true), all},
        {"a lead row that names nobody", {impactChange("people", "person/")}, {}, everyPanel(), all},
        {"a lead's tag", {impactChange("person_tags", "p1|t_hot")}, {}, panelsOf({"p1"}, true), all},
        {"a tag review without a person", {impactChange("tag_reviews", "|t_hot")}, {}, everyPanel(), all},
        {"a tag review keyed by person only", {impactChange("tag_reviews", "p3")}, {}, panelsOf({"p3"}, true), all},
        {"conversation summary of a deleted row",
         {impactChange("summaries", "sum_chat_p1")},
         {},
         panelsOf({"p1"}, false),
         {}},
        {"triage record", {impactChange("summaries", "sum_inbox_state_p1")}, {}, panelsOf({"p1"}, true), {S::team}},
        {"follow-up state",
         {impactChange("summaries", "sum_followup_state_p4")},
         {},
         panelsOf({"p4"}, true),
         {S::team}},
        {"the owners map wins over the prefix",
         {impactChange("summaries", "sum_followup_control_x")},
         {{"sum_followup_control_x", "p5"}},
         panelsOf({"p5"}, true),
         {S::team}},
        {"another summary of a known lead",
         {impactChange("summaries", "sum_brief_1")},
         {{"sum_brief_1", "p6"}},
         panelsOf({"p6"}, false),
         all},
        {"another summary, row gone", {impactChange("summaries", "sum_brief_1")}, {}, everyPanel(), all},
        {"a prefix with nobody after it", {impactChange("summaries", "sum_chat_")}, {}, everyPanel(), {}},
        {"an empty owner", {impactChange("summaries", "sum_chat_p1")}, {{"sum_chat_p1", ""}}, everyPanel(), {}},
        {"automations", {impactChange("automations", "a1")}, {}, {}, {S::automations}},
        {"automation runs", {impactChange("automation_runs", "r1")}, {}, rowsOnly(), {S::automations}},
        {"a table without a rule of its own", {impactChange("payments", "pay1")}, {}, everyPanel(), all},
        {"messages", {impactChange("messages", "m1")}, {}, rowsOnly(), {S::leads, S::automations, S::team}},
        {"threads",
         {impactChange("threads", "t1")},
         {},
         rowsOnly(),
         {S::leads, S::links, S::payments, S::automations, S::team}},
        {"tasks", {impactChange("tasks", "k1")}, {}, everyPanel(), {S::leads, S::team}},
        {"calls",
         {impactChange("calls", "c1")},
         {},
         everyPanel(),
         {S::leads, S::calendar, S::links, S::payments, S::automations, S::team}},
        {"meetings",
         {impactChange("meetings", "e1"), impactChange("meeting_attendees", "e1|a")},
         {},
         everyPanel(),
         {S::calendar}},
        {"links and their kin",
         {impactChange("links", "l1"), impactChange("link_clicks", "c1"), impactChange("yt_videos", "y1")},
         {},
         everyPanel(),
         {S::links, S::automations, S::payments}},
        {"team and stages", {impactChange("team", "u1"), impactChange("stages", "won")}, {}, everyPanel(), all},
        {"a mixed batch adds up",
         {impactChange("presence", "m1"), impactChange("summaries", "sum_chat_p1"),
          impactChange("person_tags", "p2|t1"), impactChange("automations", "a1")},
         {},
         panelsOf({"p1", "p2"}, true),
         all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InboxRefreshImpact::classify(c.batch, c.owners), c.impact);
        EXPECT_EQ(WorkspaceRefreshImpact::classify(c.batch), c.surfaces);
    }
}

class InboxRefreshResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TavikDB>(home.path() / "db");
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
    }
    void summary(const std::string& id, const std::string& person) {
        ASSERT_TRUE(db->writeLocal([&](sqlite3* h) { return insertSummary(h, id, person); }));
    }

    TempHome home;
    std::unique_ptr<TavikDB> db;
};

TEST_F(InboxRefreshResolveTest, ReadsOwnersOfSummariesWithoutKnownPrefix) {
    summary("sum_brief_a", "p1");
    summary("sum_brief_nobody", "");
    const std::vector<TavikDB::Change> named = {impactChange("summaries", "sum_brief_a"),
                                                impactChange("summaries", "sum_brief_a")};
    EXPECT_EQ(InboxRefreshImpact::resolve(*db, named), panelsOf({"p1"}, false));
    // A row without a person, or one that is gone, can only refresh everything.
    EXPECT_EQ(InboxRefreshImpact::resolve(*db, {impactChange("summaries", "sum_brief_nobody")}), everyPanel());
    EXPECT_EQ(InboxRefreshImpact::resolve(*db, {impactChange("summaries", "sum_brief_gone")}), everyPanel());
    // A row that names another lead than its id wins over the prefix.
    summary("sum_chat_p7", "p8");
    EXPECT_EQ(InboxRefreshImpact::resolve(*db, {impactChange("summaries", "sum_chat_p7")}), panelsOf({"p8"}, false));
}

TEST_F(InboxRefreshResolveTest, ResolvesOwnersOfMoreSummariesThanOneStatementTakes) {
    std::vector<TavikDB::Change> batch;
    std::set<std::string> people;
    ASSERT_TRUE(db->writeLocal([&](sqlite3* h) {
        for (int i = 0; i < 450; ++i) {
            const std::string id = "sum_note_" + std::to_string(i);
            const std::string person = "p" + std::to_string(i);
            if (!insertSummary(h, id, person)) return false;
            batch.push_back(impactChange("summaries", id));
            people.insert(person);
        }
        return true;
    }));
    batch.push_back(impactChange("messages", "m1"));
    EXPECT_EQ(InboxRefreshImpact::resolve(*db, batch), panelsOf(people, true));
}

}  // namespace
}  // namespace test
}  // namespace tavik
