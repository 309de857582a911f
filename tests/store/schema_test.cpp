// The numbered migrations applied to a real SQLite file: the finished schema,
// the full-text index kept in step by its triggers, and the data migrations
// run over databases that already hold rows.
#include "core/store/migrations.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ostream>
#include <string>
#include <vector>

namespace tavik {
namespace {

// One connection to a file in a fresh folder, opened the way the store opens
// it, with helpers that fail the test loudly on any SQL error.
class SchemaFile {
public:
    SchemaFile() {
        const auto path = (dir_.path() / "tavik.sqlite").string();
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "open failed";
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
    }
    ~SchemaFile() { sqlite3_close(db_); }

    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << "exec failed: " << (err ? err : "?") << "\n" << sql.substr(0, 200);
        }
        sqlite3_free(err);
    }

    // Applies every migration whose version lies in [from, to], each in its
    // own write transaction, as the store does. Returns false on the first
    // failure.
    bool migrate(int from, int to) {
        for (const auto& m : migrations()) {
            if (m.version < from || m.version > to) continue;
            exec("BEGIN IMMEDIATE");
            char* err = nullptr;
            if (sqlite3_exec(db_, m.sql, nullptr, nullptr, &err) != SQLITE_OK) {
                ADD_FAILURE() << "migration " << m.version << " failed: " << (err ? err : "?");
                sqlite3_free(err);
                exec("ROLLBACK");
                return false;
            }
            exec("COMMIT");
        }
        return true;
    }

    // First column of the first row as text; "<null>" for NULL, "<none>" for no row.
    std::string text(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "prepare failed: " << sqlite3_errmsg(db_) << "\n" << sql;
            return "<error>";
        }
        std::string out = "<none>";
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = sqlite3_column_text(st, 0);
            out = p ? reinterpret_cast<const char*>(p) : "<null>";
        }
        sqlite3_finalize(st);
        return out;
    }

    long long number(const std::string& sql) { return std::stoll(text(sql)); }

private:
    test::TempDir dir_;
    sqlite3* db_ = nullptr;
};

TEST(SchemaMigrations, ListRunsOneToEightyTwoInOrder) {
    const auto& list = migrations();
    ASSERT_EQ(list.size(), 82u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].version, static_cast<int>(i) + 1);
        ASSERT_NE(list[i].sql, nullptr);
    }
    EXPECT_EQ(list.back().version, kSchemaVersion);
}

TEST(SchemaMigrations, NewDatabaseHasEveryTableIndexAndTheGeneralChannel) {
    SchemaFile db;
    ASSERT_TRUE(db.migrate(1, kSchemaVersion));

    const std::string ordinaryTables =
        "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
        " AND name NOT IN ('msg_fts','msg_fts_data','msg_fts_idx','msg_fts_docsize','msg_fts_config')";
    EXPECT_EQ(db.number(ordinaryTables), 57);
    const auto fts = db.text("SELECT sql FROM sqlite_master WHERE name='msg_fts'");
    EXPECT_NE(fts.find("fts5"), std::string::npos) << fts;
    EXPECT_NE(fts.find("unicode61 remove_diacritics 2"), std::string::npos) << fts;
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_autoindex%'"),
              77);
    EXPECT_EQ(
        db.text(
            "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='trigger' ORDER BY name)"),
        "msg_fts_delete,msg_fts_insert,msg_fts_update");

    EXPECT_EQ(db.text("SELECT name || '|' || kind || '|' || topic || '|' || typeof(created_at) || '|' || avatar_path"
                      " FROM channels WHERE id='general'"),
              "general|channel|Everything the team says about the leads|real|");
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM channel_members"), 0);

    // Later columns follow the created ones in migration order.
    EXPECT_EQ(db.text("SELECT group_concat(name, ',') FROM pragma_table_info('people') WHERE cid >= 19"),
              "updated_at,source_media,notes_seen_at,ig_followers,ig_verified,follows_us,we_follow,profile_at");
    EXPECT_EQ(db.text("SELECT name FROM pragma_table_info('changes') WHERE cid = 6"), "fields");
}

TEST(SchemaMigrations, FullTextIndexFollowsMessages) {
    SchemaFile db;
    ASSERT_TRUE(db.migrate(1, kSchemaVersion));
    const std::string hits =
        "SELECT group_concat(m.id, ',') FROM msg_fts JOIN messages m ON m.rowid = msg_fts.rowid"
        " WHERE msg_fts MATCH ";

    db.exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at)"
        " VALUES('m1', 't1', 'in', 'text', 'Quiero el café grande', 1, 1),"
        "       ('m2', 't1', 'out', 'image', NULL, 2, 2)");
    EXPECT_EQ(db.text(hits + "'cafe'"), "m1");  // diacritics removed

    db.exec("UPDATE messages SET read_at = 5 WHERE id = 'm1'");  // another column
    EXPECT_EQ(db.text(hits + "'grande'"), "m1");

    db.exec("UPDATE messages SET body = 'pequeño please' WHERE id = 'm1'");
    EXPECT_EQ(db.text(hits + "'grande'"), "<null>");
    EXPECT_EQ(db.text(hits + "'pequeno'"), "m1");

    db.exec("UPDATE messages SET body = 'now with words' WHERE id = 'm2'");  // was NULL
    EXPECT_EQ(db.text(hits + "'words'"), "m2");

    db.exec("DELETE FROM messages WHERE id = 'm1'");
    EXPECT_EQ(db.text(hits + "'pequeno'"), "<null>");
    db.exec("INSERT INTO msg_fts(msg_fts) VALUES('integrity-check')");
}

// A data migration checked over rows written just before it: the database is
// migrated to version-1, `setup` runs, the rest is applied up to the newest
// version, and every check query must return its expected text.
struct DataCase {
    const char* name;
    int version;
    const char* setup;
    std::vector<std::pair<const char*, const char*>> checks;
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name << " (migration " << c.version << ")"; }

class DataMigration : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataMigration, RewritesExistingRows) {
    const auto& c = GetParam();
    SchemaFile db;
    ASSERT_TRUE(db.migrate(1, c.version - 1));
    db.exec(c.setup);
    ASSERT_TRUE(db.migrate(c.version, kSchemaVersion));
    for (const auto& [query, expected] : c.checks) EXPECT_EQ(db.text(query), expected) << query;
}

const DataCase kDataCases[] = {
    {"TeamCreatedFromChangeLog",
     7,
     R"(INSERT INTO team(id, name, updated_at) VALUES('u1', 'Ana', 9), ('u2', 'Bo', 9);
        INSERT INTO changes(tbl, key, op, actor, at) VALUES('team', 'u1', 'update', 'a', 100),
          ('team', 'u1', 'insert', 'a', 50), ('people', 'u2', 'insert', 'a', 10);)",
     {{"SELECT group_concat(id || '=' || IFNULL(created_at, 'null'), ',') FROM (SELECT * FROM team ORDER BY id)",
       "u1=50.0,u2=null"}}},

    {"GeneralChannelGetsActiveMembers",
     9,
     R"(INSERT INTO team(id, name, active, updated_at) VALUES('a', 'A', 1, 1), ('b', 'B', 1, 1),
          ('c', 'C', 1, 1), ('d', 'D', 0, 1);)",
     {{"SELECT group_concat(member_id, ',') FROM (SELECT member_id FROM channel_members"
       " WHERE channel_id = 'general' ORDER BY member_id)",
       "a,b,c"}}},

    {"RuleTagsMarked",
     21,
     R"(INSERT INTO tags(id, label, rule, updated_at) VALUES('t1', 'x', 'when hot', 1), ('t2', 'y', '', 1),
          ('t3', 'z', NULL, 1);)",
     {{"SELECT group_concat(id || '=' || IFNULL(kind, 'null'), ',') FROM (SELECT * FROM tags ORDER BY id)",
       "t1=rule,t2=null,t3=null"}}},

    {"BuiltInIntentAndQualificationTagsRemoved",
     23,
     R"(INSERT INTO tags(id, label, updated_at) VALUES('tag_intent_hot', 'Hot', 1), ('tag_intent_client', 'C', 1),
          ('tag_qual_no', 'No', 1), ('tag_custom', 'Mine', 1);
        INSERT INTO people(id, display_name, updated_at) VALUES('p1', 'P', 1);
        INSERT INTO person_tags(person_id, tag_id, at) VALUES('p1', 'tag_intent_hot', 1), ('p1', 'tag_qual_no', 1),
          ('p1', 'tag_custom', 1);)",
     {{"SELECT group_concat(id, ',') FROM tags", "tag_custom"},
      {"SELECT group_concat(tag_id, ',') FROM person_tags", "tag_custom"}}},

    {"CalendarSourceInsertsLeaveTheChangeLog",
     49,
     R"(INSERT INTO changes(tbl, key, op, actor, at) VALUES('calendar_sources', 'g', 'insert', 'a', 1),
          ('calendar_sources', 'g', 'update', 'a', 2), ('calendar_sources', 'g', 'delete', 'a', 3),
          ('team', 'u1', 'insert', 'a', 4);)",
     {{"SELECT group_concat(tbl || ':' || op, ',') FROM (SELECT * FROM changes ORDER BY seq)",
       "calendar_sources:update,calendar_sources:delete,team:insert"}}},

    {"ScanAndRepeatOpensBecomeHits",
     56,
     R"(INSERT INTO link_clicks(id, link_id, link_send_id, at, referer) VALUES
          ('c01', 'L', 's1', 0, 'https://m.facebook.com'),
          ('c02', 'L', NULL, 0, 'https://m.facebook.com'),
          ('c03', 'L', 's1', 500, 'https://l.instagram.com'),
          ('c04', 'L', 's2', 100, NULL), ('c05', 'L', 's2', 129.9, NULL),
          ('c06', 'L', 's3', 100, NULL), ('c07', 'L', 's3', 130, NULL),
          ('c09', 'L', 's4', 100, NULL), ('c08', 'L', 's4', 100, NULL),
          ('c10', 'L', 's5', 0, NULL), ('c11', 'L', 's5', 10, NULL), ('c12', 'L', 's5', 20, NULL),
          ('c13', 'L', 's6', 0, NULL), ('c14', 'L', 's7', 1, NULL);)",
     {{"SELECT group_concat(id, ',') FROM (SELECT id FROM link_clicks ORDER BY id)",
       "c02,c03,c04,c06,c07,c08,c10,c13,c14"},
      {"SELECT group_concat(id || ':' || kind, ',') FROM (SELECT * FROM link_hits ORDER BY id)",
       "c01:scan,c05:repeat,c09:repeat,c11:repeat,c12:repeat"}}},

    {"DemonstrationDataPurged",
     58,
     R"(INSERT INTO people(id, display_name, updated_at) VALUES('demo_a', 'A', 1), ('DEMO_B', 'B', 1),
          ('Fake_c', 'C', 1), ('demox', 'D', 1), ('p1', 'Real', 1);
        INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t_b', 'DEMO_B', 'instagram', 1),
          ('t_p1', 'p1', 'instagram', 1), ('t_x', 'demox', 'instagram', 1);
        INSERT INTO messages(id, thread_id, direction, kind, sent_at, updated_at) VALUES
          ('m_b', 't_b', 'in', 'text', 1, 1), ('m_p1', 't_p1', 'in', 'text', 1, 1), ('m_x', 't_x', 'in', 'text', 1, 1);
        INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) VALUES
          ('e_a', 'demo_a', 'note', 'x', 1, 1), ('e_x', 'demox', 'note', 'x', 1, 1);
        INSERT INTO notes(id, person_id, body, created_at, updated_at) VALUES('n_c', 'Fake_c', 'x', 1, 1);
        INSERT INTO link_sends(id, link_id, person_id, slug, thread_id, sent_at) VALUES
          ('ls_thread', 'L', 'p1', 'a', 't_b', 1), ('ls_p1', 'L', 'p1', 'b', 't_p1', 1);
        INSERT INTO automation_runs(id, automation_id, person_id, thread_id, state, started_at, updated_at) VALUES
          ('r_a', 'A1', 'demo_a', NULL, 'done', 1, 1), ('r_p1', 'A1', 'p1', 't_p1', 'done', 1, 1);
        INSERT INTO link_hits(id, link_id, person_id, at, kind) VALUES('h_a', 'L', 'demo_a', 1, 'scan');
        INSERT INTO payments(id, external_id, provider, person_id, occurred_at, created_at, updated_at) VALUES
          ('y1', 'ch_s12', 'stripe', NULL, 1, 1, 1), ('y2', 'ch_s123', 'stripe', NULL, 1, 1, 1),
          ('y3', 'ch_sA1', 'stripe', NULL, 1, 1, 1), ('y4', 'CH_S12', 'stripe', NULL, 1, 1, 1),
          ('y5', 'rcpt_w07', 'whop', NULL, 1, 1, 1), ('y6', 'po_f99', 'fanbasis', NULL, 1, 1, 1),
          ('y7', 'CS_SELFTEST_1', 'stripe', NULL, 1, 1, 1), ('y8', 'ok', 'stripe', 'demo_a', 1, 1, 1),
          ('y9', 'ok2', 'stripe', 'p1', 1, 1, 1);)",
     {{"SELECT group_concat(id, ',') FROM (SELECT id FROM people ORDER BY id)", "demox,p1"},
      {"SELECT group_concat(id, ',') FROM (SELECT id FROM threads ORDER BY id)", "t_p1,t_x"},
      {"SELECT group_concat(id, ',') FROM (SELECT id FROM messages ORDER BY id)", "m_p1,m_x"},
      {"SELECT group_concat(id, ',') FROM (SELECT id FROM events ORDER BY id)", "e_x"},
      {"SELECT COUNT(*) FROM notes", "0"},
      {"SELECT group_concat(id, ',') FROM link_sends", "ls_p1"},
      {"SELECT group_concat(id, ',') FROM automation_runs", "r_p1"},
      {"SELECT COUNT(*) FROM link_hits", "0"},
      {"SELECT group_concat(external_id, ',') FROM (SELECT external_id FROM payments ORDER BY id)",
       "ch_s123,ch_sA1,CH_S12,ok2"}}},

    {"ExclusiveFacetsAndOrphansCleaned",
     59,
     R"(INSERT INTO people(id, display_name, updated_at) VALUES('p1', 'A', 1), ('p2', 'B', 1);
        INSERT INTO tags(id, label, facet, exclusive, updated_at) VALUES
          ('tag_a', 'a', 'temp', 1, 1), ('tag_b', 'b', 'temp', 1, 1), ('tag_c', 'c', 'temp', 1, 1),
          ('tag_d', 'd', 'temp', 0, 1), ('tag_e', 'e', '', 1, 1), ('tag_f', 'f', NULL, 1, 1);
        INSERT INTO person_tags(person_id, tag_id, at, by) VALUES
          ('p1', 'tag_a', 200, 'ai'), ('p1', 'tag_b', 100, 'human'),
          ('p2', 'tag_a', 100, 'ai'), ('p2', 'tag_c', 100, 'automation'), ('p2', 'tag_b', 50, 'ai'),
          ('p2', 'tag_d', 300, 'human'), ('p2', 'tag_e', 300, 'human'), ('p2', 'tag_f', 300, 'human'),
          ('gone', 'tag_a', 1, 'human');
        INSERT INTO summaries(id, person_id, kind, body, generated_at, updated_at) VALUES
          ('s1', 'p1', 'chat', '{}', 1, 1), ('s2', '', 'chat', '{}', 1, 1), ('s3', 'gone', 'chat', '{}', 1, 1);)",
     {{"SELECT group_concat(person_id || '/' || tag_id, ',') FROM (SELECT * FROM person_tags ORDER BY person_id, "
       "tag_id)",
       "p1/tag_b,p2/tag_c,p2/tag_d,p2/tag_e,p2/tag_f"},
      {"SELECT group_concat(id, ',') FROM (SELECT id FROM summaries ORDER BY id)", "s1,s2"}}},

    {"ColdTagRuleRewritten",
     60,
     R"(INSERT INTO tags(id, label, rule, updated_at) VALUES('tag_temp_cold', 'Cold', 'old', 1);)",
     {{"SELECT rule FROM tags WHERE id = 'tag_temp_cold'",
       "Not engaged: either replying briefly with no interest in the offer, or gone silent for days after your "
       "last message without answering."},
      {"SELECT updated_at > 1 FROM tags", "1"}}},

    {"GhostedStageRepaired",
     61,
     R"(INSERT INTO stages(key, label, ord, kind, updated_at) VALUES('automation', 'Automation', 3, 'junk', 1),
          ('spam', 'Spam', 4, 'junk', 1), ('ghosted', 'Ghosted', 2, 'lost', 1);)",
     {{"SELECT group_concat(key || '|' || label || '|' || ord || '|' || kind, ',') FROM (SELECT * FROM stages ORDER BY "
       "ord)",
       "ghosted|Ghost|9|open,spam|Spam|10|junk,automation|Automation|11|junk"}}},

    {"GhostedStageInsertedWhenMissing",
     61,
     "",
     {{"SELECT group_concat(key || '|' || label || '|' || ord || '|' || kind || '|' || IFNULL(sla_hours, 'null'), ',')"
       " FROM stages",
       "ghosted|Ghost|9|open|null"},
      // Stage meanings arrive later; on a new database only "ghosted" exists.
      {"SELECT meaning FROM stages WHERE key = 'ghosted'",
       "They stopped replying. Not a refusal \u2014 the last word was ours and days have gone by with no answer."}}},

    {"SharedMessagesReclassified",
     62,
     R"(INSERT INTO messages(id, thread_id, direction, kind, body, media_path, sent_at, updated_at) VALUES
          ('m1', 't', 'in', 'share', 'Pick one [Button: Yes]', NULL, 1, 1),
          ('m2', 't', 'in', 'share', '[button: x]', '/media/a.jpg', 1, 1),
          ('m3', 't', 'out', 'share', 'hello', '', 1, 1),
          ('m4', 't', 'in', 'share', 'hi', NULL, 1, 1),
          ('m5', 't', 'in', 'text', '[button: z]', NULL, 1, 1);)",
     {{"SELECT group_concat(id || '=' || kind, ',') FROM (SELECT * FROM messages ORDER BY id)",
       "m1=button,m2=share,m3=text,m4=text,m5=text"},
      {"SELECT group_concat(id, ',') FROM (SELECT id FROM messages WHERE updated_at > 1 ORDER BY id)", "m1,m3,m4"}}},

    {"SharedLinkWithoutMediaStaysShared",
     63,
     R"(INSERT INTO messages(id, thread_id, direction, kind, media_link, sent_at, updated_at) VALUES
          ('m1', 't', 'in', 'share', 'https://example.com/reel', 1, 1),
          ('m2', 't', 'out', 'share', 'https://example.com/p', 1, 1),
          ('m3', 't', 'in', 'share', '', 1, 1);)",
     {{"SELECT group_concat(id || '=' || kind, ',') FROM (SELECT * FROM messages ORDER BY id)",
       "m1=share,m2=share,m3=text"}}},

    {"AssistantStageReasonsBecomeNotes",
     66,
     R"(INSERT INTO stages(key, label, ord, kind, updated_at) VALUES('qualified', 'Qualified', 2, 'open', 1);
        INSERT INTO notes(id, person_id, body, created_at, updated_at) VALUES('note_stage_e5', 'p', 'kept', 1, 1);
        INSERT INTO events(id, person_id, kind, title, detail, actor_kind, occurred_at, updated_at) VALUES
          ('e1', 'p', 'stage', 'qualified', 'Fit and budget', 'ai', 70, 1),
          ('e2', 'p', 'stage', 'custom_x', 'because', 'ai', 80, 1),
          ('e3', 'p', 'stage', 'qualified', 'by hand', 'human', 1, 1),
          ('e4', 'p', 'stage', 'qualified', '', 'ai', 1, 1),
          ('e5', 'p', 'stage', 'qualified', 'again', 'ai', 1, 1),
          ('e6', 'p', 'call', 'qualified', 'x', 'ai', 1, 1);)",
     {{"SELECT group_concat(id, ',') FROM (SELECT id FROM notes ORDER BY id)",
       "note_stage_e1,note_stage_e2,note_stage_e5"},
      {"SELECT body FROM notes WHERE id = 'note_stage_e1'", "Status set to Qualified.\n\nFit and budget"},
      {"SELECT body FROM notes WHERE id = 'note_stage_e2'", "Status set to custom_x.\n\nbecause"},
      {"SELECT body FROM notes WHERE id = 'note_stage_e5'", "kept"},
      {"SELECT person_id || '|' || author_id || '|' || mentions || '|' || created_at || '|' || updated_at || '|' ||"
       " workspace_id FROM notes WHERE id = 'note_stage_e1'",
       "p|tavik||70.0|70.0|ws_local"}}},

    {"HeartReactionTakesEmojiForm",
     67,
     "INSERT INTO messages(id, thread_id, direction, kind, reaction, sent_at, updated_at) VALUES"
     " ('m1', 't', 'in', 'text', '\u2764', 1, 1), ('m2', 't', 'in', 'text', '\u2764\uFE0F', 1, 1),"
     " ('m3', 't', 'in', 'text', '\U0001F44D', 1, 1), ('m4', 't', 'in', 'text', '\u2764\u2764', 1, 1);",
     {{"SELECT group_concat(id || '=' || hex(reaction), ',') FROM (SELECT * FROM messages ORDER BY id)",
       "m1=E29DA4EFB88F,m2=E29DA4EFB88F,m3=F09F918D,m4=E29DA4E29DA4"},
      {"SELECT group_concat(id, ',') FROM messages WHERE updated_at > 1", "m1"}}},

    {"StageMeaningsFilled",
     68,
     R"(INSERT INTO stages(key, label, ord, kind, updated_at) VALUES('new_lead', 'New lead', 0, 'open', 1),
          ('in_contact', 'In contact', 1, 'open', 1), ('won', 'Won', 5, 'won', 1);)",
     {{"SELECT meaning FROM stages WHERE key = 'new_lead'",
       "They have made contact but nothing has been established yet \u2014 no real exchange about what they want."},
      {"SELECT IFNULL(meaning, 'null') FROM stages WHERE key = 'won'", "null"}}},

    {"NotesSeenStampedOnExistingPeople",
     69,
     "INSERT INTO people(id, display_name, updated_at) VALUES('p1', 'A', 1);",
     {{"SELECT typeof(notes_seen_at) FROM people", "real"}}},

    {"UnknownTemperatureTagHidden",
     72,
     "INSERT INTO tags(id, label, updated_at) VALUES('tag_temp_unknown', 'Unknown', 1), ('tag_temp_cold', 'Cold', 1);",
     {{"SELECT group_concat(id || '=' || hidden, ',') FROM (SELECT * FROM tags ORDER BY id)",
       "tag_temp_cold=0,tag_temp_unknown=1"}}},

    {"ExistingMessagesIndexed",
     73,
     "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES"
     " ('m1', 't', 'in', 'text', 'legacy words here', 1, 1), ('m2', 't', 'in', 'image', NULL, 1, 1);",
     {{"SELECT group_concat(m.id, ',') FROM msg_fts JOIN messages m ON m.rowid = msg_fts.rowid"
       " WHERE msg_fts MATCH 'legacy'",
       "m1"}}},
};

INSTANTIATE_TEST_SUITE_P(Schema, DataMigration, ::testing::ValuesIn(kDataCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
