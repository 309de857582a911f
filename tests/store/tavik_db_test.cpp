#include "core/store/tavik_db.h"
#include "core/store/statement.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace tavik {
namespace {

struct Fault {
    std::string component, message;
    bool degrades;
};

// A database in a fresh folder with its faults recorded and the gate open.
class DbFixture : public ::testing::Test {
protected:
    std::unique_ptr<TavikDB> make(std::vector<Migration> list = migrations(), bool gate = true) {
        auto db = std::make_unique<TavikDB>(dir.path(), std::move(list));
        db->setOnFault([this](const std::string& c, const std::string& m, bool d) {
            std::lock_guard lock(mutex);
            faults.push_back({c, m, d});
        });
        db->setOnWell([this](const std::string& c) { wells.push_back(c); });
        if (gate) db->setWriteEnabled([] { return true; });
        return db;
    }

    static std::vector<Migration> upTo(int version) {
        std::vector<Migration> out;
        for (const auto& m : migrations()) {
            if (m.version <= version) out.push_back(m);
        }
        return out;
    }

    std::string scalar(TavikDB& db, const std::string& sql) {
        std::string out;
        db.read([&](sqlite3* h) {
            Statement st(h, sql);
            if (st.step() == SQLITE_ROW) out = st.text(0);
        });
        return out;
    }

    bool exec(TavikDB& db, const std::string& sql) {
        return db.writeLocal(
            [&](sqlite3* h) { return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; });
    }

    test::TempDir dir;
    std::mutex mutex;
    std::vector<Fault> faults;
    std::vector<std::string> wells;
};

TEST_F(DbFixture, NewStoreRunsEveryMigrationAndSeedsStages) {
    auto db = make();
    ASSERT_TRUE(db->open());
    EXPECT_TRUE(db->open());  // harmless second call
    EXPECT_EQ(db->metaValue("schema"), "82");
    EXPECT_EQ(db->count("stages"), 13);
    EXPECT_EQ(db->count("channels"), 1);
    EXPECT_EQ(scalar(*db, "SELECT name FROM channels"), "general");
    EXPECT_EQ(scalar(*db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(scalar(*db, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(wells, std::vector<std::string>{"tavikdb"});
    EXPECT_EQ(db->lastSeenSeqForTesting(), 0);
    // New stores carry the same stage meanings as upgraded ones.
    EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM stages WHERE IFNULL(meaning,'')<>''"), "6");
    EXPECT_TRUE(faults.empty()) << faults.front().message;
}

TEST_F(DbFixture, OldStoreReceivesOnlyTheMissingMigrations) {
    {
        auto old = make(upTo(57));
        ASSERT_TRUE(old->open());
        EXPECT_EQ(old->metaValue("schema"), "57");
        ASSERT_TRUE(exec(*old,
                         "INSERT INTO people(id, display_name, updated_at) VALUES('DEMO_1','Demo',1);"
                         "INSERT INTO people(id, display_name, updated_at) VALUES('real_1','Real',1);"
                         "INSERT INTO payments(id, external_id, provider, occurred_at, created_at, updated_at)"
                         " VALUES('pay1','ch_s12','stripe',1,1,1);"
                         "UPDATE stages SET label='Fresh' WHERE key='new_lead';"
                         "DELETE FROM stages WHERE key='lost';"));
    }
    auto db = make();
    ASSERT_TRUE(db->open());
    EXPECT_TRUE(faults.empty()) << faults.front().message;  // nothing ran twice
    EXPECT_EQ(db->metaValue("schema"), "82");
    EXPECT_EQ(scalar(*db, "SELECT group_concat(id) FROM people"), "real_1");
    EXPECT_EQ(db->count("payments"), 0);
    EXPECT_EQ(scalar(*db, "SELECT label FROM stages WHERE key='new_lead'"), "Fresh");  // user edit kept
    EXPECT_EQ(scalar(*db, "SELECT label FROM stages WHERE key='lost'"), "Lost");       // deleted default back
    EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM pragma_table_info('changes') WHERE name='fields'"), "1");
}

TEST_F(DbFixture, NewerStoreIsReportedOnceAndLeftAsItIs) {
    {
        auto db = make();
        ASSERT_TRUE(db->open());
        db->setMetaValue("schema", "85");
        exec(*db, "DELETE FROM stages");
    }
    faults.clear();
    auto db = make();
    ASSERT_TRUE(db->open());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].message,
              "database is schema v85, this build knows v82 — continuing, additive-only should make this safe");
    EXPECT_FALSE(faults[0].degrades);
    EXPECT_EQ(db->metaValue("schema"), "85");
    EXPECT_EQ(db->count("stages"), 13);
}

TEST_F(DbFixture, UnreadableSchemaVersionStopsWritesInsteadOfRerunningMigrations) {
    {
        auto db = make();
        ASSERT_TRUE(db->open());
        db->setMetaValue("schema", "eighty");
    }
    faults.clear();
    auto db = make();
    EXPECT_FALSE(db->open());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].message, "database schema version 'eighty' is not a number — not migrating");
    EXPECT_EQ(db->metaValue("schema"), "eighty");
    bool ran = false;
    EXPECT_FALSE(db->writeLocal([&](sqlite3*) { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(db->count("stages"), 13);  // reads still work
}

TEST_F(DbFixture, FailingMigrationKeepsEarlierStampsAndMakesTheStoreReadOnly) {
    auto list = upTo(10);
    list.push_back({11, "CREATE TABLE half(x); INSERT INTO nowhere VALUES(1);"});
    auto db = make(list);
    EXPECT_FALSE(db->open());
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.back().message.rfind("migration v11 failed: no such table: nowhere", 0), 0u)
        << faults.back().message;
    EXPECT_TRUE(faults.back().degrades);
    EXPECT_EQ(db->metaValue("schema"), "10");
    EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name='half'"), "0");
    EXPECT_FALSE(db->writeLocal([](sqlite3*) { return true; }));
    EXPECT_FALSE(db->apply("people", "p", "insert", "native", [](sqlite3*) { return true; }));
    EXPECT_TRUE(wells.empty());
}

TEST_F(DbFixture, WritesWaitForTheGate) {
    auto db = make(migrations(), /*gate=*/false);
    ASSERT_TRUE(db->open());
    bool ran = false;
    EXPECT_FALSE(db->writeLocal([&](sqlite3*) { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(faults.empty());
}

TEST_F(DbFixture, FailedCommitRollsBackAndReportsFalse) {
    auto db = make();
    ASSERT_TRUE(db->open());
    // A deferred foreign-key violation only surfaces at COMMIT.
    ASSERT_TRUE(exec(*db,
                     "CREATE TABLE parent(id TEXT PRIMARY KEY);"
                     "CREATE TABLE child(pid TEXT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"));
    EXPECT_FALSE(exec(*db, "INSERT INTO meta(key,value) VALUES('x','1'); INSERT INTO child VALUES('missing');"));
    EXPECT_EQ(db->metaValue("x"), std::nullopt);
    EXPECT_EQ(db->count("child"), 0);
    EXPECT_TRUE(exec(*db, "INSERT INTO meta(key,value) VALUES('y','1')"));  // the store is usable afterwards
}

TEST_F(DbFixture, AnotherProcessHoldingTheWriteLockMakesWritesFailCleanly) {
    auto db = make();
    ASSERT_TRUE(db->open());
    const auto file = db->file().string();
    pid_t holder = test::spawn({"sqlite3", file, "BEGIN IMMEDIATE", "INSERT INTO meta(key,value) VALUES('other','1')",
                                ".shell sleep 8", "COMMIT"});
    ASSERT_GT(holder, 0);
    // Wait until the other process holds the lock.
    ASSERT_TRUE(test::eventually(
        [&] {
            sqlite3* probe = nullptr;
            sqlite3_open_v2(file.c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr);
            int rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(probe);
            return rc == SQLITE_BUSY;
        },
        std::chrono::seconds(5)));
    auto start = std::chrono::steady_clock::now();
    bool ran = false;
    EXPECT_FALSE(db->writeLocal([&](sqlite3* h) {
        ran = true;
        return sqlite3_exec(h, "INSERT INTO meta(key,value) VALUES('mine','1')", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(ran);
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    EXPECT_EQ(db->metaValue("mine"), std::nullopt);
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.back().message.rfind("exec failed: database is locked", 0), 0u) << faults.back().message;
    kill(holder, SIGKILL);
    test::waitExit(holder);
}

TEST_F(DbFixture, TheStoreFilesAreTheUsersAlone) {
    auto mode = [](const std::filesystem::path& p) {
        return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
    };
    using std::filesystem::perms;
    const auto folder = dir.path() / "fresh";
    {
        TavikDB db(folder);
        db.setWriteEnabled([] { return true; });
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(exec(db, "INSERT INTO meta(key,value) VALUES('k','v')"));
        EXPECT_EQ(mode(folder), perms::owner_all);
        for (const char* name : {"tavik.sqlite", "tavik.sqlite-wal", "tavik.sqlite-shm"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(mode(folder / name), perms::owner_read | perms::owner_write);
        }
    }
    // A file made earlier with the default mode is tightened at the next open.
    std::filesystem::permissions(folder / "tavik.sqlite",
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    TavikDB again(folder);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(mode(folder / "tavik.sqlite"), perms::owner_read | perms::owner_write);
}

TEST_F(DbFixture, PreparerReportsOneLineCutTo120) {
    auto db = make();
    ASSERT_TRUE(db->open());
    EXPECT_EQ(db->count("no_such_table"), 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].component, "tavikdb");
    EXPECT_EQ(faults[0].message, "prepare failed: no such table: no_such_table");
    faults.clear();
    std::string sql = "SELECT\n   a,\t\n\n  b\nFROM nowhere_at_all WHERE " + std::string(200, 'x') + " = 1";
    db->read([&](sqlite3* h) {
        Statement st(h, sql);
        EXPECT_FALSE(st);
    });
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].component, "sqlite");
    EXPECT_FALSE(faults[0].degrades);
    auto flat = TavikDB::flattenSql(sql).substr(0, 120);
    EXPECT_EQ(flat.rfind("SELECT a, b FROM nowhere_at_all WHERE xxx", 0), 0u);
    EXPECT_EQ(faults[0].message, "prepare failed — no such table: nowhere_at_all · " + flat);
}

}  // namespace
}  // namespace tavik
