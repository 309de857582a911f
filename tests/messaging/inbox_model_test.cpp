// The live inbox model: coalesced rebuilds, the build pass by role, publish
// and selection, read marking, marks and bulk actions, and the epochs store
// changes advance.
#include "core/health/health_log.h"
#include "core/messaging/inbox_startup.h"
#include "core/store/migrations.h"
#include "core/team/team_room_watch.h"
#include "support/inbox_fixture.h"
#include "support/inbox_model_fixture.h"

#include <future>

namespace tavik::test {
namespace {

using Ids = std::vector<std::string>;

// Holds the database's queue until released, so a build or a read mark that
// needs the store waits in the middle of its work.
class StoreHold {
public:
    explicit StoreHold(TavikDB& db) {
        std::promise<void> holding;
        auto held = holding.get_future();
        thread_ = std::thread([&db, &holding, this] {
            db.read([&](sqlite3*) {
                holding.set_value();
                release_.get_future().wait();
            });
        });
        held.wait();
    }
    ~StoreHold() { release(); }
    void release() {
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> release_;
    std::thread thread_;
};

class InboxModelBehaviour : public InboxModelTest {
protected:
    // A triage verdict the row accepts: it saw the latest message, the stage
    // and no reminder.
    void triage(const std::string& person, std::int64_t rank, bool sales, bool automation, bool attention,
                double lastAt, const std::string& stage = "new_lead", const std::string& action = "reply",
                double waitingSince = 0) {
        const std::string body = TriageBody{.lastAt = lastAt,
                                            .stage = stage,
                                            .attention = attention,
                                            .sales = sales,
                                            .automation = automation,
                                            .action = action,
                                            .reason = "They asked.",
                                            .intent = "pricing",
                                            .evidence = {},
                                            .fit = "strong",
                                            .rank = rank,
                                            .waitingSince = waitingSince,
                                            .expiresAt = kStart + 86400}
                                     .text();
        logged("summaries", "sum_inbox_state_" + person,
               "INSERT OR REPLACE INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
               "VALUES (?,?,'inbox_state',?,?,?)",
               {"sum_inbox_state_" + person, person, body, kStart, kStart});
    }
    void flag(const std::string& person, const std::string& column, std::int64_t value) {
        logged("threads", "t_" + person, "UPDATE threads SET " + column + " = ? WHERE id = ?", {value, "t_" + person});
    }
};

TEST_F(InboxModelBehaviour, RequestsCoalesceAndStaleResultsAreDropped) {
    lead("p1", "Anne");
    message("p1", "m1", "in", kStart - 100);
    auto& m = open();
    auto builds = m.buildsStarted();
    auto published = m.buildsPublished();

    // Ten requests in one turn: one build.
    for (int i = 0; i < 10; ++i) m.reload(true);
    settle();
    EXPECT_EQ(m.buildsStarted(), builds + 1);

    // One request while a build runs: exactly one more build, and only its
    // result is published.
    builds = m.buildsStarted();
    published = m.buildsPublished();
    {
        StoreHold hold(*db);
        m.reload(false);
        MainThread::drain();  // the build starts and waits for the store
        EXPECT_TRUE(m.busy());
        m.setQuery("ann");
        m.reload(false);
    }
    settle();
    EXPECT_EQ(m.buildsStarted(), builds + 2);
    EXPECT_EQ(m.buildsPublished(), published + 1);
    EXPECT_EQ(m.rowsQuery(), "ann");

    // The role changes while a build runs: nothing is published, and the
    // next build loads again instead of trusting the snapshot (which does
    // not know about a write that bypassed the change log).
    local("UPDATE people SET display_name = 'Zed' WHERE id = 'p1'");
    m.setQuery("");
    settle();
    published = m.buildsPublished();
    {
        StoreHold hold(*db);
        m.reload(false);
        MainThread::drain();
        signInAs("manager");
    }
    settle();
    EXPECT_EQ(m.buildsPublished(), published);
    EXPECT_EQ(m.rows().front()->displayName, "Anne");
    m.reload(true);
    settle();
    EXPECT_EQ(m.rows().front()->displayName, "Zed");
}

TEST_F(InboxModelBehaviour, EachRoleSeesItsOwnConversations) {
    lead("priv", "Private one", "new_lead", "other");
    lead("arch", "Archived one", "new_lead", "other");
    lead("mine", "Setter's", "new_lead", "s1");
    lead("closed", "Closer's", "new_lead", "other", "s1");
    lead("helped", "Helped", "new_lead", "other");
    lead("both", "Mine and helped", "new_lead", "s1");
    lead("plain", "anne", "new_lead", "other");
    lead("talky", "Quiet name", "new_lead", "other");
    double at = kStart - 1000;
    for (const auto* p : {"priv", "arch", "mine", "closed", "helped", "both", "plain", "talky"})
        message(p, std::string("m_") + p, "in", at += 10, "hello there");
    message("talky", "m_talky2", "out", at += 10, "our annual pricing sheet");
    flag("priv", "private", 1);
    flag("arch", "archived", 1);
    logged("threads", "t_helped", "UPDATE threads SET follow_up_at = ? WHERE id = ?", {kStart + 600, "t_helped"});
    logged("threads", "t_plain", "UPDATE threads SET unread = 0 WHERE id = ?", {"t_plain"});
    LeadServices services;
    services.helping = [] { return std::set<std::string>{"helped", "both"}; };
    LeadServices::install(services);

    // The owner: private conversations everywhere, archived ones in the archive only.
    auto& m = open();
    EXPECT_EQ(ids(m.rows()), (Ids{"talky", "plain", "both", "helped", "closed", "mine", "priv"}));
    EXPECT_EQ(m.counts().at(OSSegment::all), 7);
    EXPECT_EQ(m.counts().at(OSSegment::archive), 1);
    // Opening selected the first row and so read it.
    EXPECT_EQ(m.selectedId(), "talky");
    EXPECT_EQ(m.counts().at(OSSegment::unread), 5);
    m.setSegment(OSSegment::archive);
    settle();
    EXPECT_EQ(ids(m.rows()), (Ids{"arch"}));

    // Counts stay what they were under a filter and a search.
    m.setSegment(OSSegment::all);
    InboxFilter stage;
    stage.stages = {"won"};
    m.setFilter(stage);
    m.setQuery("ann");
    settle();
    EXPECT_TRUE(m.rows().empty());
    EXPECT_EQ(m.counts().at(OSSegment::all), 7);
    EXPECT_EQ(m.facets().total, 7);

    // "ann" finds "anne" and a conversation whose messages alone match;
    // spaces alone are no search.
    m.setFilter({});
    settle();
    EXPECT_EQ(ids(m.rows()), (Ids{"talky", "plain"}));
    m.setQuery("   ");
    settle();
    EXPECT_EQ(m.rows().size(), 7u);

    // A manager: neither private nor archived conversations.
    signInAs("manager");
    m.setQuery("");
    m.reload(true);
    settle();
    EXPECT_EQ(ids(m.rows()), (Ids{"talky", "plain", "both", "helped", "closed", "mine"}));
    EXPECT_EQ(m.counts().at(OSSegment::archive), 0);

    // A setter: their own leads and the ones they help on, where the
    // follow-up is not theirs.
    signInAs("setter");
    Actor::setMe("s1");
    m.reload(true);
    settle();
    EXPECT_EQ(ids(m.rows()), (Ids{"both", "helped", "closed", "mine"}));
    for (const auto& row : m.rows()) {
        EXPECT_EQ(row->helping, row->id == "helped") << row->id;
        if (row->id == "helped") EXPECT_FALSE(row->followUpAt);
    }

    // The unread segment: a read row is no row, but a candidate.
    m.setSegment(OSSegment::unread);
    signOut();
    m.reload(true);
    settle();
    const auto unreadIds = ids(m.rows());
    EXPECT_EQ(std::count(unreadIds.begin(), unreadIds.end(), "plain"), 0);
    ASSERT_TRUE(m.built().selectionCandidate("plain"));
    EXPECT_FALSE(m.built().selectionCandidate("arch"));
}

TEST_F(InboxModelBehaviour, ThePrioritySegmentRanksOneGroup) {
    lead("a", "A");
    lead("b", "B");
    lead("c", "C");
    lead("d", "D");
    message("a", "ma", "in", kStart - 40);
    message("b", "mb", "in", kStart - 30);
    message("c", "mc", "in", kStart - 20);
    message("d", "md", "in", kStart - 10);
    triage("a", 300, true, false, true, kStart - 40);
    triage("c", 250, false, true, true, kStart - 20);
    triage("d", 250, false, false, false, kStart - 10);  // no attention: not a priority row
    auto& m = open();
    EXPECT_EQ(m.counts().at(OSSegment::priority), 3);
    EXPECT_EQ(m.counts().at(OSSegment::sales), 1);
    EXPECT_EQ(m.counts().at(OSSegment::automations), 1);
    m.setGrouping(InboxGrouping::stage);
    m.setSegment(OSSegment::priority);
    settle();
    // 300, 250, none (110).
    EXPECT_EQ(ids(m.rows()), (Ids{"a", "c", "b"}));
    ASSERT_EQ(m.groups().size(), 1u);
    EXPECT_EQ(m.groups()[0].id, "priority.rows");
    EXPECT_TRUE(m.rows()[0]->priorityContext);
    EXPECT_EQ(m.priorityCounts().at(InboxPriorityQueue::all), 3);
    EXPECT_EQ(m.priorityCounts().at(InboxPriorityQueue::expiring), 1);

    // Equal ranks without waiting times: by id.
    triage("b", 300, false, false, true, kStart - 30);
    settle();
    EXPECT_EQ(ids(m.rows()), (Ids{"a", "b", "c"}));
}

TEST_F(InboxModelBehaviour, SelectionFollowsTheScript) {
    auto& m = open();
    // Empty: nothing selected, nothing retained.
    EXPECT_FALSE(m.selectedId());
    EXPECT_FALSE(m.retainedSelectedRow());

    lead("p1", "One");
    lead("p2", "Two");
    lead("p3", "Three");
    message("p1", "m1", "in", kStart - 30);
    message("p2", "m2", "in", kStart - 20);
    message("p3", "m3", "in", kStart - 10);
    gateOpen = false;  // keep them unread while the script runs
    settle();
    // No selection and rows: the first row.
    EXPECT_EQ(m.selectedId(), "p3");

    // An equal rebuild changes nothing: same revision, no read mark.
    const auto revision = m.revision();
    m.reload(false);
    settle();
    EXPECT_EQ(m.revision(), revision);

    // The unread segment: the conversation read elsewhere leaves the list
    // but stays selected through the retained row.
    m.setSegment(OSSegment::unread);
    m.setSelectedId("p2");
    settle();
    gateOpen = true;
    logged("threads", "t_p2", "UPDATE threads SET unread = 0 WHERE id = ?", {"t_p2"});
    gateOpen = false;
    settle();
    EXPECT_EQ(ids(m.rows()), (Ids{"p3", "p1"}));
    EXPECT_EQ(m.selectedId(), "p2");
    ASSERT_TRUE(m.retainedSelectedRow());
    EXPECT_EQ(m.retainedSelectedRow()->id, "p2");
    EXPECT_EQ(m.selectedRow()->id, "p2");

    // Typing a letter moves to the first row.
    m.setQuery("n");
    settle();
    EXPECT_EQ(m.selectedId(), "p1");  // only "One" holds an n
    m.setQuery("");
    settle();

    // Archived while retained: no longer a candidate, so nothing selected.
    m.setSelectedId("p3");
    gateOpen = true;
    logged("threads", "t_p3", "UPDATE threads SET unread = 0 WHERE id = ?", {"t_p3"});
    settle();
    EXPECT_EQ(m.selectedId(), "p3");
    gateOpen = true;
    flag("p3", "archived", 1);
    settle();
    EXPECT_FALSE(m.selectedId());

    // Marks of rows that leave the list go at the next publish that changes something.
    m.setSegment(OSSegment::all);
    settle();
    m.toggleMark("p1");
    m.toggleMark("p2");
    flag("p2", "archived", 1);
    settle();
    EXPECT_EQ(m.marked(), (std::set<std::string>{"p1"}));
}

TEST_F(InboxModelBehaviour, ANewMessageReadsOnlyItsOwnRow) {
    for (int i = 0; i < 20; ++i) lead("p" + std::to_string(i), "Lead " + std::to_string(i));
    for (int i = 0; i < 20; ++i) message("p" + std::to_string(i), "m" + std::to_string(i), "out", kStart - 100 + i);
    auto& m = open();
    // The roster's owner row, written as the model opened, was already in
    // the first load: its batch costs no second one.
    auto read = m.rowsRead();
    EXPECT_EQ(read, 20u);
    message("p3", "m_new", "in", kStart - 1, "new words");
    settle();
    EXPECT_EQ(m.rowsRead(), read + 1);
    EXPECT_EQ(m.rows().front()->id, "p3");
    // Rebuilds that read nothing from the store keep the snapshot's place
    // in the change log.
    m.reload(true);
    m.setSegment(OSSegment::unread);
    m.setSegment(OSSegment::all);
    settle();
    read = m.rowsRead();
    message("p5", "m_new2", "in", kStart, "newer");
    settle();
    EXPECT_EQ(m.rowsRead(), read + 1);
    EXPECT_EQ(ids(m.rows())[0], "p5");
    EXPECT_EQ(ids(m.rows())[1], "p3");
}

TEST_F(InboxModelBehaviour, RowsAreWorkedOutAgainEveryMinuteWhileShown) {
    lead("p1", "One");
    message("p1", "m1", "out", kStart - 30);
    ManualDelayScheduler scheduler;
    auto& m = open(&scheduler);
    EXPECT_EQ(m.rows().front()->stamp, "now");
    // Shown: a minute later the rows are read again, with their ages.
    m.setShown(true);
    clock.advance(3600);
    scheduler.advance(60);
    settle();
    EXPECT_EQ(m.rows().front()->stamp, "1h");
    // Hidden: nothing is renewed.
    m.setShown(false);
    clock.advance(3600);
    scheduler.advance(120);
    settle();
    EXPECT_EQ(m.rows().front()->stamp, "1h");
    // A snapshot older than a minute is never patched: the next change
    // reads everything again.
    message("p1", "m2", "out", kStart - 20);
    settle();
    EXPECT_EQ(m.rows().front()->stamp, "2h");
}

TEST_F(InboxModelBehaviour, ViewsApplyMatchAndReset) {
    auto& m = open();
    const auto builds = m.buildsStarted();
    InboxPreset view;
    view.filter.unreadOnly = true;
    view.grouping = InboxGrouping::stage;
    view.query = "abc";
    m.apply(view);
    settle();
    EXPECT_EQ(m.segment(), OSSegment::all);
    EXPECT_EQ(m.buildsStarted(), builds + 1);
    m.setQuery("  abc  ");
    EXPECT_TRUE(m.matches(view));
    m.setQuery("ab");
    EXPECT_FALSE(m.matches(view));

    // Writing the same segment twice rebuilds once; the same filter twice
    // asks twice, but in one turn that is one build.
    settle();
    auto before = m.buildsStarted();
    m.setSegment(OSSegment::unread);
    settle();
    m.setSegment(OSSegment::unread);
    settle();
    EXPECT_EQ(m.buildsStarted(), before + 1);
    before = m.buildsStarted();
    m.setFilter(m.filter());
    m.setFilter(m.filter());
    settle();
    EXPECT_EQ(m.buildsStarted(), before + 1);

    m.resetView();
    settle();
    EXPECT_EQ(m.segment(), OSSegment::all);
    EXPECT_EQ(m.grouping(), InboxGrouping::recent);
    EXPECT_EQ(m.query(), "");
    EXPECT_FALSE(m.filter().isOn());
}

TEST_F(InboxModelBehaviour, ReadMarksClearOnlyWhatTheRowShowed) {
    lead("p1", "One");
    lead("p2", "Two");
    for (int i = 0; i < 3; ++i) message("p1", "m1_" + std::to_string(i), "in", kStart - 30 + i);
    message("p2", "m2", "in", kStart - 100);
    const int logged = changeRows("threads");
    auto& m = open();
    ASSERT_EQ(m.selectedId(), "p1");
    // Selected as the first row: one update, one change row.
    EXPECT_EQ(unread("p1"), 0);
    EXPECT_EQ(changeRows("threads"), logged + 1);

    // A message that arrives after the row was loaded keeps the thread unread.
    local(
        "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, updated_at) "
        "VALUES ('late', 't_p2', 'in', 'text', 'late', ?, ?)",
        {kStart - 5, kStart - 5});
    local("UPDATE threads SET unread = unread + 1, last_message_at = ? WHERE id = 't_p2'", {kStart - 5});
    m.setSelectedId("p2");
    settle();
    EXPECT_EQ(unread("p2"), 2);

    // Selecting again while the write waits writes nothing more.
    local("UPDATE threads SET unread = 2, last_message_at = ? WHERE id = 't_p1'", {kStart - 28.0});
    m.reloadAll();
    settle();
    m.setSelectedId("p2");
    settle();
    const int before = changeRows("threads");
    {
        StoreHold hold(*db);
        m.setSelectedId("p1");
        m.setSelectedId("p1");
        EXPECT_TRUE(m.readPending("t_p1"));
    }
    settle();
    EXPECT_EQ(unread("p1"), 0);
    EXPECT_EQ(changeRows("threads"), before + 1);

    // A closed write gate: the thread stays unread, and the next selection
    // marks it once the gate opens.
    local("UPDATE threads SET unread = 4 WHERE id = 't_p1'");
    gateOpen = false;
    m.reloadAll();
    settle();
    m.setSelectedId("p2");
    m.setSelectedId("p1");
    settle();
    EXPECT_EQ(unread("p1"), 4);
    EXPECT_FALSE(m.readPending("t_p1"));
    gateOpen = true;
    m.setSelectedId("p1");
    settle();
    EXPECT_EQ(unread("p1"), 0);
}

TEST_F(InboxModelBehaviour, AReadMarkHoldsWhenTheNewestMessageIsAPendingSend) {
    lead("p1", "One");
    message("p1", "m1", "in", kStart - 30);
    message("p1", "m2", "in", kStart - 20);
    // Our reply is still on its way: the thread's last message is newer than
    // the latest delivered one.
    logged("messages", "m_out",
           "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, send_state, updated_at) "
           "VALUES ('m_out', 't_p1', 'out', 'text', 'ok', ?, 'pending', ?)",
           {kStart - 10, kStart - 10});
    logged("threads", "t_p1", "UPDATE threads SET last_message_at = ? WHERE id = 't_p1'", {kStart - 10});
    open();
    EXPECT_EQ(unread("p1"), 0);
}

TEST_F(InboxModelBehaviour, MarksExtendFromTheAnchor) {
    for (const auto* p : {"a", "b", "c", "d"}) lead(p, p);
    double at = kStart;
    for (const auto* p : {"a", "b", "c", "d"}) message(p, std::string("m") + p, "out", at -= 10);
    auto& m = open();
    ASSERT_EQ(ids(m.rows()), (Ids{"a", "b", "c", "d"}));
    m.toggleMark("b");
    m.markRange("d");
    EXPECT_EQ(m.marked(), (std::set<std::string>{"b", "c", "d"}));
    m.markRange("a");
    EXPECT_EQ(m.marked(), (std::set<std::string>{"a", "b", "c", "d"}));
    m.clearMarks();
    m.toggleMark("b");
    m.markRange("zz");  // not listed: toggled, and the new anchor
    EXPECT_EQ(m.marked(), (std::set<std::string>{"b", "zz"}));
    m.markRange("c");
    EXPECT_EQ(m.marked(), (std::set<std::string>{"b", "zz", "c"}));
    // Only listed marks take part.
    EXPECT_EQ(ids(m.markedRows()), (Ids{"b", "c"}));
}

TEST_F(InboxModelBehaviour, BulkActionsCountWhatTheServicesDid) {
    for (const auto* p : {"a", "b", "c", "d", "e"}) lead(p, p);
    double at = kStart;
    for (const auto* p : {"a", "b", "c", "d", "e"}) message(p, std::string("m") + p, "out", at -= 10);
    auto& m = open();
    for (const auto* p : {"a", "b", "c", "d", "e"}) m.toggleMark(p);

    // Without lead services nothing moves, and the health log says why.
    HealthLog::shared().resetForTesting();
    EXPECT_EQ(m.bulkStage("won"), 0);
    EXPECT_EQ(m.bulkTag("vip"), 0);
    EXPECT_TRUE(HealthLog::shared().degraded().empty());  // a note, not a degraded area

    std::vector<std::string> moved;
    LeadServices services;
    services.moveStage = [&](const std::string& person, const std::string& stage, LeadActor by, const std::string& why,
                             const std::string&, const std::optional<std::pair<std::string, std::string>>&) {
        EXPECT_EQ(stage, "won");
        EXPECT_EQ(by, LeadActor::human);
        EXPECT_EQ(why, "Changed in bulk");
        moved.push_back(person);
        return person != "b" && person != "d";
    };
    LeadServices::install(services);
    const auto builds = m.buildsStarted();
    EXPECT_EQ(m.bulkStage("won"), 3);
    EXPECT_EQ(moved, (Ids{"a", "b", "c", "d", "e"}));
    settle();
    EXPECT_EQ(m.buildsStarted(), builds + 1);

    // An assignee who is not on the roster changes nothing.
    logged("people", "person/a", "UPDATE people SET setter_id = 'team_owner' WHERE id = 'a'", {});
    settle();
    EXPECT_EQ(m.bulkAssign(std::string("team_ghost"), TeamSlot::setter), 0);
    settle();
    EXPECT_EQ(m.rows().front()->setterId, "team_owner");
}

TEST_F(InboxModelBehaviour, StoreChangesAdvanceTheEpochsTheyTouch) {
    // A roster already there: opening writes no owner row.
    local(
        "INSERT INTO team (id, name, email, role, active, updated_at) VALUES ('team_owner', 'Boss', 'b@x', 'owner', 1, "
        "1)");
    lead("p1", "One");
    message("p1", "m1", "out", kStart - 10);
    auto& m = open();
    // The changes written before the model existed reach it first.
    db->postChanged();
    settle();
    int told = 0;
    auto watch = m.observe([&] { ++told; });
    std::map<WorkspaceSurface, std::int64_t> epochs;
    for (auto s : WorkspaceSurfaces::kAll) epochs[s] = m.surfaceEpoch(s);

    // Presence beats touch nothing at all.
    logged("presence", "me",
           "INSERT OR REPLACE INTO presence (member_id, state, last_seen_at) VALUES ('me', 'online', 1)", {});
    settle();
    EXPECT_EQ(told, 0);
    for (auto s : WorkspaceSurfaces::kAll) EXPECT_EQ(m.surfaceEpoch(s), epochs[s]);

    // Two batches of a table without rules of its own: all panels, twice.
    logged("payments", "pay1",
           "INSERT INTO payments (id, person_id, provider, amount_cents, occurred_at, created_at, updated_at) "
           "VALUES ('pay1', 'p1', 'stripe', 100, 1, 1, 1)",
           {});
    settle();
    logged("payments", "pay1", "UPDATE payments SET amount_cents = 200 WHERE id = 'pay1'", {});
    settle();
    EXPECT_EQ(m.panelRevision("p9"), 2 * 1000003);
    EXPECT_EQ(m.surfaceEpoch(WorkspaceSurface::links), epochs[WorkspaceSurface::links] + 2);

    // A conversation summary of a lead: that lead's panels at once, no rows.
    const auto builds = m.buildsStarted();
    logged("summaries", "sum_chat_p9",
           "INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
           "VALUES ('sum_chat_p9', 'p9', 'chat', 'x', 1, 1)",
           {});
    settle();
    EXPECT_EQ(m.panelRevision("p9"), 3);
    EXPECT_EQ(m.buildsStarted(), builds);
}

TEST_F(InboxModelBehaviour, MentionsAreHeardOncePerBatchWhateverModelsComeAndGo) {
    std::vector<std::int64_t> heard;
    TeamRoomWatch::install([&](const std::vector<TavikDB::Change>& batch) {
        for (const auto& change : batch) heard.push_back(change.seq);
    });
    auto feed = InboxStartup::feedMentions(*db);
    open();
    model.reset();
    open();
    settle();
    heard.clear();
    lead("p1", "One");
    settle();
    // Every change row of the two writes, once each.
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(changeRows("people") + changeRows("threads")));
    EXPECT_EQ(std::set<std::int64_t>(heard.begin(), heard.end()).size(), heard.size());
    TeamRoomWatch::install(nullptr);
}

TEST_F(InboxModelBehaviour, AStoreLeftReadOnlyStaysReadOnly) {
    TempHome other;
    std::vector<Migration> broken = {{1, "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT); THIS IS NOT SQL;"}};
    TavikDB failed(other.path() / "db", broken);
    EXPECT_FALSE(failed.open());
    TeamStore roster(failed, clock);
    InboxModel m(InboxModel::Env{failed, clock, roster, nullptr, nullptr});
    MainThread::drain();
    EXPECT_FALSE(failed.writesEnabled());
}

}  // namespace
}  // namespace tavik::test
