// The inbox's rows and the reader rows: one statement for the whole
// workspace, the row rules against a checked-in dump, the flag writes and
// who may make them, and the compact age texts.
#include "core/messaging/thread_query.h"
#include "core/health/health_log.h"
#include "core/messaging/inbox_hooks.h"
#include "core/messaging/inbox_query.h"
#include "core/messaging/inbox_signal_display.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "support/inbox_fixture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace tavik::test {
namespace {

using nlohmann::json;
constexpr double kRowsNow = 1'800'000'000.0;

class ThreadQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TavikDB>(home.path() / "db");
        db->setWriteEnabled([this] { return gateOpen; });
        ASSERT_TRUE(db->open());
    }
    void TearDown() override { InboxHooks::install({}); }

    void sql(const std::string& statement, const std::vector<DemoSeed::B>& values = {}) {
        ASSERT_TRUE(db->writeLocal([&](sqlite3* h) { return DemoSeed::exec(h, statement, values); })) << statement;
    }

    // One lead with one Instagram thread; `thread` columns override the
    // defaults (not archived, no window stored, nothing unread).
    void lead(const std::string& id, const std::string& handle, const std::string& stage,
              const std::string& threadColumns = "", const std::string& threadValues = "") {
        sql("INSERT INTO people (id, display_name, handle, stage, updated_at) VALUES (?,?,?,?,?)",
            {id, "Name " + id, handle, stage, kRowsNow});
        sql("INSERT INTO threads (id, person_id, channel, updated_at" + threadColumns +
                ") VALUES (?, ?, 'instagram', ?" + threadValues + ")",
            {"t_" + id, id, kRowsNow});
    }
    // A message; the thread's last message and last inbound times follow.
    void message(const std::string& person, const std::string& id, const std::string& direction, double at,
                 const std::string& kind = "text", DemoSeed::B body = std::string("hello"),
                 DemoSeed::B state = DemoSeed::B(), DemoSeed::B readAt = DemoSeed::B()) {
        sql("INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, send_state, read_at, updated_at) "
            "VALUES (?,?,?,?,?,?,?,?,?)",
            {id, "t_" + person, direction, kind, body, at, state, readAt, at});
        sql("UPDATE threads SET last_message_at = MAX(IFNULL(last_message_at, 0), ?) WHERE id = ?",
            {at, "t_" + person});
        if (direction == "in")
            sql("UPDATE threads SET last_inbound_at = MAX(IFNULL(last_inbound_at, 0), ?) WHERE id = ?",
                {at, "t_" + person});
    }
    void summary(const std::string& id, const std::string& person, const json& body) {
        sql("INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) VALUES (?,?,?,?,?,?)",
            {id, person, id.substr(0, id.size() - person.size()), body.dump(), kRowsNow, kRowsNow});
    }

    const ThreadRowModel* row(const std::vector<ThreadRowModel>& rows, const std::string& id) {
        for (const auto& r : rows)
            if (r.id == id) return &r;
        return nullptr;
    }

    TempHome home;
    std::unique_ptr<TavikDB> db;
    bool gateOpen = true;
};

std::string num(std::optional<double> v) {
    if (!v) return "-";
    std::ostringstream s;
    s.precision(15);
    s << *v;
    return s.str();
}

// Every field of a row on one line, in field order.
std::string dump(const ThreadRowModel& r) {
    std::ostringstream s;
    s << r.id << " | " << r.threadId << " | win " << num(r.windowExpiresAt) << " | in " << num(r.lastInboundAt)
      << " | look " << r.needsALook << " | " << r.handle << " | " << r.displayName << " | " << r.avatarPath << " | \""
      << r.preview << "\" | " << r.stage << " | " << r.stageLabel << " | tags [";
    for (const auto& t : r.tags) {
        s << "{" << t.label << "/" << t.facet.value_or("-") << "/" << t.tagID.value_or("-") << "/" << num(t.appliedAt)
          << "/" << t.by << "/" << t.why << "/";
        for (const auto& e : t.evidence) s << "'" << e << "'";
        s << "/" << num(t.confidence) << "}";
    }
    s << "] | ids [";
    for (const auto& t : r.tagIds) s << t << " ";
    s << "] | " << r.setterId << " | " << r.closerId << " | unread " << r.unread << " | " << r.stamp << " | urg "
      << r.urgency.rawValue() << " | " << r.urgencyWhy.value_or("-") << " | ctx " << r.priorityContext.has_value()
      << " | triage " << (r.triage ? std::to_string(r.triage->rank) + ":" + r.triage->action : "-") << " | quiet "
      << num(r.quietSince) << " | out " << r.outbound << " | " << r.avatarSeed << " | arch " << r.archived << " | priv "
      << r.isPrivate << " | ver " << r.verified << " | own "
      << (r.ownership ? r.ownership->label + " / " + r.ownership->detail + " / " + r.ownership->avatarPath : "-")
      << " | helping " << r.helping << " | fu " << num(r.followUpAt) << " | auto "
      << (r.automaticFollowUp ? r.automaticFollowUp->reason + ":" + r.automaticFollowUp->messageId : "-") << " | read "
      << num(r.latestReadAt) << " | last " << num(r.lastMessageAt);
    return s.str();
}

std::string dump(const InboxRow& r) {
    std::ostringstream s;
    s << r.id << " | " << r.threadId << " | " << r.handle << " | " << r.name << " | " << r.stage << " | "
      << r.stageLabel << " | \"" << r.preview << "\" | out " << r.outbound << " | unread " << r.unread << " | last "
      << num(r.lastMessageAt) << " | in " << num(r.lastInboundAt) << " | win " << num(r.windowExpiresAt) << " | tags [";
    for (const auto& t : r.tags) s << "{" << t.id() << "/" << t.by << "/" << num(t.confidence) << "}";
    s << "] | " << r.setterId << " | " << r.closerId << " | " << r.avatarPath << " | arch " << r.archived << " | priv "
      << r.isPrivate << " | ver " << r.verified << " | urg " << r.urgency.rawValue() << " | fu " << num(r.followUpAt)
      << " | auto " << (r.automaticFollowUp ? r.automaticFollowUp->messageId : "-") << " | triage "
      << (r.triage ? std::to_string(r.triage->rank) : "-") << " | read " << num(r.latestReadAt);
    return s.str();
}

template <typename Row>
void expectGolden(const std::vector<Row>& rows, const std::string& name) {
    std::string text;
    for (const auto& r : rows) text += dump(r) + "\n";
    const std::string path = std::string(TAVIK_MESSAGING_DATA) + "/" + name;
    if (std::getenv("TAVIK_UPDATE_GOLDEN")) {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "missing " << path << " (run with TAVIK_UPDATE_GOLDEN=1 to write it)";
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(text, want.str()) << "rows differ from " << path;
}

json followUpState(const std::string& messageId, double lastAt, const std::string& stage, json followup,
                   double expires = kRowsNow + 3600, int version = 1, double reminder = 0) {
    return {{"version", version},
            {"messageId", messageId},
            {"lastAt", lastAt},
            {"stage", stage},
            {"reminder", reminder},
            {"expiresAt", expires},
            {"followup", std::move(followup)}};
}

json followUp(const std::string& messageId, int version = 1, bool needed = true, double sentAt = kRowsNow - 5000) {
    return {{"version", version},  {"needed", needed},       {"reason", "pricing"},
            {"quote", "how much"}, {"messageId", messageId}, {"sentAt", sentAt}};
}

TEST_F(ThreadQueryTest, RowsFollowEveryRuleAsTheCheckedInDumpShows) {
    InboxFixture fixture;
    fixture.conversations = 60;
    fixture.messagesPerThread = 4;
    fixture.now = kRowsNow;
    ASSERT_TRUE(fixture.write(*db));

    // Previews of messages without words.
    for (auto [id, kind] :
         {std::pair{"e_voice", "voice"}, {"e_photo", "image"}, {"e_post", "share"}, {"e_other", "system"}}) {
        lead(id, std::string("@") + id, "in_contact");
        message(id, std::string("x_") + id, "in", kRowsNow - 7000, kind, DemoSeed::B());
    }
    // Left out: an excluded account (stored with "@" and capitals), a spam
    // thread that is not archived, another account's automation.
    sql("INSERT INTO excluded_accounts (handle, at) VALUES ('ann', ?)", {kRowsNow});
    lead("e_ann", "@Ann", "new_lead");
    message("e_ann", "x_ann", "in", kRowsNow - 100);
    lead("e_spam", "@spammer", "new_lead", ", spam, spam_why", ", 1, 'Crypto pitch'");
    message("e_spam", "x_spam", "in", kRowsNow - 200);
    lead("e_bot", "@bot", "new_lead", ", automation, automation_why", ", 1, 'Auto-reply'");
    // Archived and private threads are loaded.
    lead("e_archived", "@archived", "won", ", archived", ", 1");
    message("e_archived", "x_archived", "in", kRowsNow - 90000);
    // Urgency of a new lead who wrote and got no answer, no stored window.
    for (auto [id, ago] :
         {std::pair{"e_u86000", 86000.0}, {"e_u80000", 80000.0}, {"e_u20000", 20000.0}, {"e_u10000", 10000.0}}) {
        lead(id, std::string("@") + id, "new_lead");
        message(id, std::string("x_") + id, "in", kRowsNow - ago);
    }
    // No reply target: resting ten hours before the window ends.
    lead("e_booked", "@booked", "call_booked");
    message("e_booked", "x_booked", "in", kRowsNow - 50400);
    // The business answered after the lead wrote: resting, whatever the window.
    lead("e_answered", "@answered", "new_lead");
    message("e_answered", "x_answered", "in", kRowsNow - 86000);
    message("e_answered", "m_answered", "out", kRowsNow - 85000, "text", std::string("on it"), DemoSeed::B(),
            DemoSeed::B(kRowsNow - 84000));
    // A pending send counts as delivered; a failed one does not.
    lead("e_pending", "@pending", "in_contact");
    message("e_pending", "x_pending", "in", kRowsNow - 3000);
    message("e_pending", "m_pending", "out", kRowsNow - 2000);
    lead("e_failed", "@failed", "in_contact");
    message("e_failed", "x_failed", "in", kRowsNow - 3000);
    message("e_failed", "m_failed", "out", kRowsNow - 2000, "text", std::string("hi"), std::string("refused"),
            DemoSeed::B(kRowsNow - 1000));
    // A tag set by hand without applier or confidence, and a hidden tag.
    lead("e_tags", "@tags", "qualified");
    message("e_tags", "x_tags", "in", kRowsNow - 4000);
    sql("INSERT INTO tags (id, label, facet, hidden, updated_at) VALUES ('tag_h', 'Hand', NULL, 0, ?), "
        "('tag_secret', 'Secret', 'signal', 1, ?)",
        {kRowsNow, kRowsNow});
    sql("INSERT INTO person_tags (person_id, tag_id, at) VALUES ('e_tags', 'tag_h', ?), ('e_tags', 'tag_secret', ?)",
        {kRowsNow - 10, kRowsNow - 10});

    // Follow-up states: one that applies, then one for each check failing.
    struct FollowUpLead {
        const char* id;
        std::function<void(const std::string&)> arrange;
    };
    const std::vector<FollowUpLead> followUps = {
        {"e_fu_ok",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p)));
         }},
        {"e_fu_badbody",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p, json{{"version", 1}});
         }},
        {"e_fu_expired",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p), kRowsNow));
         }},
        {"e_fu_message",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p,
                     followUpState("x_old", kRowsNow - 5000, "in_contact", followUp("x_old")));
         }},
        {"e_fu_stage",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "qualified", followUp("x_" + p)));
         }},
        {"e_fu_reminder",
         [&](const std::string& p) {
             sql("UPDATE threads SET follow_up_at = ? WHERE id = ?", {kRowsNow + 600, "t_" + p});
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p)));
         }},
        {"e_fu_archived",
         [&](const std::string& p) {
             sql("UPDATE threads SET archived = 1 WHERE id = ?", {"t_" + p});
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p)));
         }},
        {"e_fu_running",
         [&](const std::string& p) {
             sql("INSERT INTO automation_runs (id, automation_id, person_id, state, started_at, updated_at) "
                 "VALUES (?, 'a1', ?, 'running', ?, ?)",
                 {"run_" + p, p, kRowsNow, kRowsNow});
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p)));
         }},
        {"e_fu_unneeded",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p, 1, false)));
         }},
        {"e_fu_ours",
         [&](const std::string& p) {
             // The latest delivered message is ours: a reply follow-up no longer applies.
             message(p, "m_" + p, "out", kRowsNow - 4000);
             summary("sum_followup_state_" + p, p,
                     followUpState("m_" + p, kRowsNow - 4000, "in_contact", followUp("m_" + p)));
         }},
        {"e_fu_called",
         [&](const std::string& p) {
             // A progress follow-up retires once a call is booked for later.
             sql("INSERT INTO calls (id, person_id, scheduled_at, status, created_at, updated_at) "
                 "VALUES (?, ?, ?, 'booked', ?, ?)",
                 {"c_" + p, p, kRowsNow + 7200, kRowsNow - 9000, kRowsNow});
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p, 2)));
         }},
        {"e_fu_dismissed",
         [&](const std::string& p) {
             summary("sum_followup_state_" + p, p,
                     followUpState("x_" + p, kRowsNow - 5000, "in_contact", followUp("x_" + p)));
             summary("sum_followup_control_" + p, p, json{{"messageId", "x_" + p}});
         }},
    };
    for (const auto& f : followUps) {
        lead(f.id, std::string("@") + f.id, "in_contact");
        message(f.id, std::string("x_") + f.id, "in", kRowsNow - 5000);
        f.arrange(f.id);
    }
    InboxHooks hooks;
    hooks.peopleNeedingALook = [] { return std::set<std::string>{"e_tags", "p_7"}; };
    InboxHooks::install(hooks);

    const auto rows = ThreadQuery::load(*db, kRowsNow);
    expectGolden(rows, "thread_rows.golden");
    expectGolden(InboxQuery::rows(*db, kRowsNow), "reader_rows.golden");

    // The rules the dump holds, spelled out for a reader of this test.
    for (auto [id, preview] :
         {std::pair{"e_voice", "Voice message"}, {"e_photo", "Photo"}, {"e_post", "Shared a post"}, {"e_other", ""}}) {
        ASSERT_TRUE(row(rows, id));
        EXPECT_EQ(row(rows, id)->preview, preview);
    }
    EXPECT_FALSE(row(rows, "e_ann"));
    EXPECT_FALSE(row(rows, "e_spam"));
    EXPECT_FALSE(row(rows, "e_bot"));
    EXPECT_TRUE(row(rows, "e_archived")->archived);
    EXPECT_EQ(row(rows, "e_u86000")->windowExpiresAt, kRowsNow - 86000 + 86400);
    EXPECT_EQ(row(rows, "e_u86000")->urgency, Urgency::expiring);
    EXPECT_EQ(row(rows, "e_u80000")->urgency, Urgency::closing);
    EXPECT_EQ(row(rows, "e_u20000")->urgency, Urgency::due);
    EXPECT_EQ(row(rows, "e_u10000")->urgency, Urgency::resting);
    EXPECT_EQ(row(rows, "e_booked")->urgency, Urgency::resting);
    EXPECT_EQ(row(rows, "e_answered")->urgency, Urgency::resting);
    EXPECT_EQ(row(rows, "e_answered")->latestReadAt, kRowsNow - 84000);
    EXPECT_EQ(row(rows, "e_pending")->lastMessageAt, kRowsNow - 2000);
    EXPECT_EQ(row(rows, "e_failed")->lastMessageAt, kRowsNow - 3000);
    EXPECT_FALSE(row(rows, "e_failed")->latestReadAt);
    const auto* tags = row(rows, "e_tags");
    ASSERT_EQ(tags->tags.size(), 1u);
    EXPECT_EQ(tags->tags[0].by, "human");
    EXPECT_EQ(tags->tags[0].confidence, 1.0);
    EXPECT_EQ(tags->tagIds.size(), 2u);
    EXPECT_TRUE(tags->needsALook);
    EXPECT_TRUE(row(rows, "e_fu_ok")->automaticFollowUp);
    for (const auto& f : followUps)
        if (std::string(f.id) != "e_fu_ok") EXPECT_FALSE(row(rows, f.id)->automaticFollowUp) << f.id;
    // A label holding a separator character keeps its tag, without the character.
    bool split = false;
    for (const auto& r : rows)
        for (const auto& t : r.tags) split = split || t.label == "Splitlabelhere";
    EXPECT_TRUE(split);

    // Hidden from the inbox: the excluded account and the spam thread with its reason.
    const auto hidden = ThreadQuery::hidden(*db, "owner");
    auto find = [&](const std::string& person) -> const ThreadQuery::Hidden* {
        for (const auto& h : hidden)
            if (h.person == person) return &h;
        return nullptr;
    };
    ASSERT_TRUE(find("e_ann"));
    EXPECT_TRUE(find("e_ann")->excluded);
    ASSERT_TRUE(find("e_spam"));
    EXPECT_EQ(find("e_spam")->why, "Crypto pitch");
    EXPECT_FALSE(find("e_spam")->excluded);
}

TEST_F(ThreadQueryTest, TheReaderReadsAMissingApplierAndConfidenceAsNothing) {
    lead("a", "@a", "in_contact");
    message("a", "x_a", "in", kRowsNow - 100);
    sql("INSERT INTO tags (id, label, facet, updated_at) VALUES ('tag_sig_price', 'Asked for price', 'signal', ?)",
        {kRowsNow});
    sql("INSERT INTO person_tags (person_id, tag_id, at, by) VALUES ('a', 'tag_sig_price', ?, 'ai')", {kRowsNow});
    const auto mine = ThreadQuery::load(*db, kRowsNow);
    const auto reader = InboxQuery::rows(*db, kRowsNow);
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(reader.size(), 1u);
    EXPECT_EQ(mine[0].tags[0].confidence, 1.0);
    EXPECT_EQ(reader[0].tags[0].confidence, 0.0);
    EXPECT_TRUE(InboxSignalDisplay::isCurrent(mine[0].tags[0], kRowsNow - 100, kRowsNow - 100));
    EXPECT_FALSE(InboxSignalDisplay::isCurrent(reader[0].tags[0], kRowsNow - 100, kRowsNow - 100));
    // The reader's last-message time is the thread's; with none it is now.
    sql("UPDATE threads SET last_message_at = NULL");
    EXPECT_EQ(InboxQuery::rows(*db, kRowsNow)[0].lastMessageAt, kRowsNow);
}

// Counts the statements a connection runs while a load happens.
int statementsDuringLoad(TavikDB& db, int* rowStatements) {
    struct Count {
        int all = 0, rows = 0;
    } count;
    auto trace = [](unsigned, void* context, void* statement, void*) {
        auto* c = static_cast<Count*>(context);
        ++c->all;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::string(sql).find("FROM people p JOIN threads t") != std::string::npos) ++c->rows;
        return 0;
    };
    db.read([&](sqlite3* h) { sqlite3_trace_v2(h, SQLITE_TRACE_STMT, trace, &count); });
    const auto rows = ThreadQuery::load(db, kRowsNow);
    db.read([&](sqlite3* h) { sqlite3_trace_v2(h, 0, nullptr, nullptr); });
    EXPECT_FALSE(rows.empty());
    *rowStatements = count.rows;
    return count.all;
}

TEST_F(ThreadQueryTest, OneStatementLoadsTheWholeWorkspaceWhateverItsSize) {
    InboxFixture small;
    small.conversations = 100;
    small.now = kRowsNow;
    ASSERT_TRUE(small.write(*db));
    int rowsSmall = 0;
    const int smallCount = statementsDuringLoad(*db, &rowsSmall);

    TempDir other;
    TavikDB big(other.path());
    big.setWriteEnabled([] { return true; });
    ASSERT_TRUE(big.open());
    InboxFixture large = small;
    large.conversations = 10000;
    large.messagesPerThread = 1;
    ASSERT_TRUE(large.write(big));
    int rowsLarge = 0;
    EXPECT_EQ(statementsDuringLoad(big, &rowsLarge), smallCount);
    EXPECT_EQ(rowsSmall, 1);
    EXPECT_EQ(rowsLarge, 1);

    // A large load is decoded in batches beside the statement: every row
    // arrives once, whole.
    const auto rows = ThreadQuery::load(big, kRowsNow);
    std::set<std::string> ids;
    for (const auto& r : rows) {
        ids.insert(r.id);
        EXPECT_EQ(r.threadId, "t_" + r.id.substr(2));
    }
    EXPECT_EQ(ids.size(), rows.size());
    int expected = 0;
    big.read([&](sqlite3* h) {
        Statement st(h,
                     "SELECT count(*) FROM people p JOIN threads t ON t.person_id = p.id WHERE p.deleted = 0 "
                     "AND t.spam = 0 AND t.automation = 0 AND lower(ltrim(p.handle, '@')) NOT IN "
                     "(SELECT handle FROM excluded_accounts)");
        if (st.step() == SQLITE_ROW) expected = static_cast<int>(st.int64(0));
    });
    EXPECT_EQ(static_cast<int>(rows.size()), expected);
    EXPECT_GT(expected, 8000);
}

TEST_F(ThreadQueryTest, OnlyTheOwnerArchivesAndOnlyACommittedArchiveForgets) {
    lead("a", "@ann", "in_contact");
    std::vector<std::string> forgotten;
    InboxHooks hooks;
    hooks.forgetLead = [&](const std::string& person, const std::string& name, const std::string& handle) {
        forgotten.push_back(person + "|" + name + "|" + handle);
    };
    InboxHooks::install(hooks);
    ManualClock clock(kRowsNow);
    auto archived = [&] { return ThreadQuery::load(*db, kRowsNow).at(0).archived; };

    ThreadQuery::setArchived(*db, clock, "setter", "t_a", true);
    ThreadQuery::setArchived(*db, clock, "manager", "t_a", true);
    EXPECT_FALSE(archived());
    EXPECT_TRUE(forgotten.empty());

    gateOpen = false;  // the write is refused
    ThreadQuery::setArchived(*db, clock, "owner", "t_a", true);
    gateOpen = true;
    EXPECT_FALSE(archived());
    EXPECT_TRUE(forgotten.empty());

    ThreadQuery::setArchived(*db, clock, "owner", "t_a", true);
    EXPECT_TRUE(archived());
    EXPECT_EQ(forgotten, std::vector<std::string>{"a|Name a|@ann"});
    // Unarchiving forgets nothing more.
    ThreadQuery::setArchived(*db, clock, "owner", "t_a", false);
    EXPECT_FALSE(archived());
    EXPECT_EQ(forgotten.size(), 1u);

    ThreadQuery::setPrivate(*db, clock, "manager", "t_a", true);
    EXPECT_FALSE(ThreadQuery::load(*db, kRowsNow)[0].isPrivate);
    ThreadQuery::setPrivate(*db, clock, "owner", "t_a", true);
    EXPECT_TRUE(ThreadQuery::load(*db, kRowsNow)[0].isPrivate);

    // Without the forgetting installed, the gap is noted, not passed over.
    InboxHooks::install({});
    HealthLog::shared().clear("inbox");
    ThreadQuery::setArchived(*db, clock, "owner", "t_a", true);
    bool noted = false;
    for (const auto& e : HealthLog::shared().entries())
        noted = noted || (e.subsystem == "inbox" && e.message.find("not forgotten") != std::string::npos);
    EXPECT_TRUE(noted);
}

TEST_F(ThreadQueryTest, PrivateHiddenConversationsAreTheOwnersOnly) {
    lead("a", "@a", "new_lead", ", spam, private", ", 1, 1");
    lead("b", "@b", "new_lead", ", spam", ", 1");
    EXPECT_EQ(ThreadQuery::hidden(*db, "owner").size(), 2u);
    for (const char* role : {"manager", "setter"}) {
        const auto list = ThreadQuery::hidden(*db, role);
        ASSERT_EQ(list.size(), 1u) << role;
        EXPECT_EQ(list[0].person, "b");
    }
}

TEST(ThreadQueryTexts, AgesAndGaps) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, std::string>> ages = {
        {30, "now"},    {59, "now"},   {-500, "now"},     {61, "1m"},   {3599, "59m"}, {3600, "1h"},      {7199, "1h"},
        {86399, "23h"}, {90000, "1d"}, {3 * 86400, "3d"}, {nan, "now"}, {-inf, "now"}, {inf, "11574074d"}};
    for (const auto& [gap, text] : ages) EXPECT_EQ(ThreadQuery::ago(kRowsNow - gap, kRowsNow), text) << gap;
    EXPECT_EQ(ThreadQuery::ago(-inf, kRowsNow), "11574074d");

    const std::vector<std::pair<double, std::string>> gaps = {{600, "1 hour"},
                                                              {7200, "2 hours"},
                                                              {47 * 3600.0, "47 hours"},
                                                              {50 * 3600.0, "2 days"},
                                                              {400 * 3600.0, "2 weeks"},
                                                              {1500 * 3600.0, "2 months"},
                                                              {1343 * 3600.0, "7 weeks"},
                                                              {1400 * 3600.0, "1 month"},
                                                              {nan, "1 hour"},
                                                              {-inf, "1 hour"}};
    for (const auto& [seconds, text] : gaps) EXPECT_EQ(ThreadQuery::spellGap(seconds), text) << seconds;
    EXPECT_EQ(ThreadQuery::spellGap(inf), "385802 months");
}

}  // namespace
}  // namespace tavik::test
