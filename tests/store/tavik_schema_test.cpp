// The shared query fragments run against a real migrated database, and the
// stage vocabulary's normalisation and captions.
#include "core/store/tavik_schema.h"
#include "core/store/migrations.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

namespace tavik {
namespace {

struct VocabularyCase {
    const char* input;
    const char* key;
    std::optional<std::string> caption;
};

TEST(TavikSchemaStages, KeysAndCaptionsCompareExactly) {
    const VocabularyCase cases[] = {
        {"call_booked", "call_booked", "Booking confirmed"},
        {"Call booked", "call_booked", "Booking confirmed"},
        {"Deposit", "deposit", "Part paid, not closed"},
        {"Ghost", "ghosted", "Gone quiet after your message"},
        {"New conversation", "new_conversation", "Buying interest has not been established yet"},
        {"New convo", "new_conversation", "Buying interest has not been established yet"},
        {"automation", "automation", "Another account\u2019s automation"},
        {"Ghosted", "Ghosted", std::nullopt},  // letter case differs from key and label
        {"new lead", "new lead", std::nullopt},
        {" won", " won", std::nullopt},  // no trimming
        {"vip_custom", "vip_custom", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TavikSchema::stageKey(c.input), c.key) << c.input;
        EXPECT_EQ(TavikSchema::stageCaption(c.input), c.caption) << c.input;
    }
}

TEST(TavikSchemaStages, DefaultTableIsThePipelineInOrder) {
    const auto& stages = TavikSchema::stages();
    ASSERT_EQ(stages.size(), 13u);
    EXPECT_EQ(stages.front().key, "new_conversation");
    EXPECT_EQ(stages.front().ord, -1);
    EXPECT_EQ(stages.front().sla, std::nullopt);
    EXPECT_EQ(stages[1].sla, 4);
    EXPECT_EQ(stages[7].key, "no_show");
    EXPECT_EQ(stages[7].sla, 24);
    for (size_t i = 0; i < stages.size(); ++i) {
        EXPECT_EQ(stages[i].ord, static_cast<int>(i) - 1);
        EXPECT_TRUE(TavikSchema::stageCaption(stages[i].key).has_value()) << stages[i].key;
        EXPECT_EQ(TavikSchema::stageKey(stages[i].label), stages[i].key);
    }
    EXPECT_EQ(stages.back().kind, "junk");
    EXPECT_EQ(TavikSchema::pipelineKeys(),
              (std::vector<std::string>{"new_lead", "in_contact", "qualified", "call_booked", "deposit", "won"}));
}

TEST(TavikSchemaKeys, CorpusKeysAndScopeNames) {
    EXPECT_EQ(TavikSchema::episodeKey("p1", "t9", 0), "person/p1/thread/t9/ep/0");
    EXPECT_EQ(TavikSchema::episodeKey("p1", "t9", -3), "person/p1/thread/t9/ep/-3");
    EXPECT_EQ(TavikSchema::personKey("p1"), "person/p1");

    const std::pair<const char*, const char*> scopes[] = {
        {"instagram", "DMs with Ana"}, {"email", "Email with Ana"},
        {"call", "Calls with Ana"},    {"capture", "Captures about Ana"},
        {"Instagram", "Notes on Ana"}, {"manual", "Notes on Ana"},
        {"", "Notes on Ana"},
    };
    for (const auto& [channel, expected] : scopes) EXPECT_EQ(TavikSchema::scopeName(channel, "Ana"), expected);
}

TEST(TavikSchemaKeys, FragmentTextsAsQueriesEmbedThem) {
    EXPECT_EQ(TavikSchema::sqlTestPeople(),
              "(SELECT id FROM people WHERE LOWER(LTRIM(IFNULL(handle,''),'@')) IN ('tavikapp'))");
    EXPECT_EQ(TavikSchema::sqlNotTest("p"), " AND LOWER(LTRIM(IFNULL(p.handle,''),'@')) NOT IN ('tavikapp')");
    EXPECT_EQ(TavikSchema::sqlEventMoneyIsReal("e"),
              "NOT (IFNULL(e.ref_table,'') = 'payments' AND NOT EXISTS (\n    SELECT 1 FROM payments py WHERE "
              "py.id = e.ref_id AND IFNULL(py.verified,'') <> ''))");
}

// A migrated database in a fresh folder, for running the fragments for real.
class FragmentDb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open((dir_.path() / "tavik.sqlite").c_str(), &db_), SQLITE_OK);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON");
        for (const auto& m : migrations()) {
            exec("BEGIN IMMEDIATE");
            exec(m.sql);
            exec("COMMIT");
        }
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            ADD_FAILURE() << (err ? err : "?") << "\n" << sql;
        sqlite3_free(err);
    }

    // The ids the query returns, comma-joined in its order.
    std::string ids(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << sql;
            return "<error>";
        }
        std::string out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!out.empty()) out += ",";
            out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        return out;
    }

    test::TempDir dir_;
    sqlite3* db_ = nullptr;
};

TEST_F(FragmentDb, TestPeopleAreLeftOutByBothFragments) {
    exec(R"(INSERT INTO people(id, display_name, handle, updated_at) VALUES
              ('p_plain', 'A', 'tavikapp', 1), ('p_at', 'B', '@@TavikApp', 1),
              ('p_none', 'C', NULL, 1), ('p_other', 'D', 'tavikapp2', 1), ('p_mid', 'E', 'x@tavikapp', 1);
            INSERT INTO calls(id, person_id, scheduled_at, created_at, updated_at) VALUES
              ('c1', 'p_plain', 1, 1, 1), ('c2', 'p_at', 1, 1, 1), ('c3', 'p_none', 1, 1, 1),
              ('c4', 'p_other', 1, 1, 1), ('c5', 'nobody', 1, 1, 1);)");

    EXPECT_EQ(
        ids("SELECT id FROM calls WHERE IFNULL(person_id,'') NOT IN " + TavikSchema::sqlTestPeople() + " ORDER BY id"),
        "c3,c4,c5");
    EXPECT_EQ(ids("SELECT p.id FROM people p WHERE p.archived = 0" + TavikSchema::sqlNotTest("p") + " ORDER BY p.id"),
              "p_mid,p_none,p_other");
}

TEST_F(FragmentDb, MoneyCountsOnlyOnceItsPaymentIsVerified) {
    exec(R"(INSERT INTO payments(id, provider, occurred_at, created_at, updated_at, verified) VALUES
              ('pay_null', 'stripe', 1, 1, 1, NULL), ('pay_empty', 'stripe', 1, 1, 1, ''),
              ('pay_ok', 'stripe', 1, 1, 1, 'stripe');
            INSERT INTO events(id, person_id, kind, title, ref_table, ref_id, occurred_at, updated_at) VALUES
              ('e_call', 'p', 'call', 'x', 'calls', 'c1', 1, 1), ('e_plain', 'p', 'note', 'x', NULL, NULL, 1, 1),
              ('e_null', 'p', 'payment', 'x', 'payments', 'pay_null', 1, 1),
              ('e_empty', 'p', 'payment', 'x', 'payments', 'pay_empty', 1, 1),
              ('e_ok', 'p', 'payment', 'x', 'payments', 'pay_ok', 1, 1),
              ('e_missing', 'p', 'payment', 'x', 'payments', 'pay_gone', 1, 1);)");
    const std::string real =
        "SELECT ev.id FROM events ev WHERE " + TavikSchema::sqlEventMoneyIsReal("ev") + " ORDER BY ev.id";
    EXPECT_EQ(ids(real), "e_call,e_ok,e_plain");

    exec("UPDATE payments SET verified = 'manual' WHERE id = 'pay_null'");
    EXPECT_EQ(ids(real), "e_call,e_null,e_ok,e_plain");
}

}  // namespace
}  // namespace tavik
