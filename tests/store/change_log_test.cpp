#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "core/platform/change_notice.h"
#include "core/platform/change_notice_fake.h"
#include "core/store/mirror_field_changes.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "support/child_process.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tavik {
namespace {

using namespace std::chrono_literals;

struct Row {
    std::string tbl, key, op, actor;
    double at;
    std::optional<std::string> fields;
};

class ChangeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TavikDB>(dir.path());
        db->setWriteEnabled([] { return true; });
        db->setOnCommitted([this](const std::string& t, const std::string& a) { committed.push_back(t + "/" + a); });
        db->setChangeNotice(notice);
        ASSERT_TRUE(db->open());
    }

    bool sql(const std::string& table, const std::string& key, const std::string& op, const std::string& text) {
        return db->apply(table, key, op, "native", [&](sqlite3* h) {
            return sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        });
    }

    std::vector<Row> rows() {
        std::vector<Row> out;
        db->read([&](sqlite3* h) {
            Statement st(h, "SELECT tbl,key,op,actor,at,fields FROM changes ORDER BY seq");
            while (st.step() == SQLITE_ROW)
                out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.real(4), st.optText(5)});
        });
        return out;
    }

    void addPerson(const std::string& id) {
        ASSERT_TRUE(sql("people", "person/" + id, "insert",
                        "INSERT INTO people(id, display_name, updated_at) VALUES('" + id + "','Ann',1)"));
    }

    test::TempDir dir;
    std::shared_ptr<FakeChangeNotice> notice = std::make_shared<FakeChangeNotice>();
    std::unique_ptr<TavikDB> db;
    std::vector<std::string> committed;
};

TEST_F(ChangeLogTest, WriteThatChangesNothingCommitsSilently) {
    EXPECT_TRUE(sql("people", "person/none", "update", "UPDATE people SET display_name='x' WHERE id='none'"));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(committed.empty());
    EXPECT_EQ(notice->posts, 0);
}

TEST_F(ChangeLogTest, BodyThatFailsIsRolledBack) {
    EXPECT_FALSE(db->apply("people", "person/p1", "insert", "native", [](sqlite3* h) {
        sqlite3_exec(h, "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)", nullptr, nullptr,
                     nullptr);
        return false;
    }));
    EXPECT_EQ(db->count("people"), 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(notice->posts, 0);
}

TEST_F(ChangeLogTest, AFailedBodyLeavesNothingBehindAndTheNextWriteWorks) {
    ASSERT_TRUE(db->writeLocal([](sqlite3* h) {
        return sqlite3_exec(h,
                            "CREATE TABLE parent(id TEXT PRIMARY KEY);"
                            "CREATE TABLE child(id TEXT PRIMARY KEY,"
                            " pid TEXT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }));
    auto run = [](sqlite3* h, const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    struct Case {
        const char* what;
        std::function<bool(sqlite3*)> body;
        bool throws;
    };
    const std::vector<Case> cases = {
        {"throws",
         [&](sqlite3* h) -> bool {
             run(h, "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)");
             throw std::runtime_error("body failed");
         },
         true},
        {"returns false",
         [&](sqlite3* h) {
             run(h, "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)");
             return false;
         },
         false},
        {"breaks a deferred foreign key, found at COMMIT",
         [&](sqlite3* h) {
             return run(h,
                        "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1);"
                        "INSERT INTO child(id, pid) VALUES('c1','missing')");
         },
         false},
    };
    int next = 0;
    for (const auto& c : cases) {
        for (bool logged : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (logged ? " through apply" : " through writeLocal"));
            const auto logBefore = rows().size();
            const int postsBefore = notice->posts;
            const auto committedBefore = committed.size();
            auto write = [&] {
                return logged ? db->apply("people", "person/p1", "insert", "native", c.body) : db->writeLocal(c.body);
            };
            if (c.throws)
                EXPECT_THROW(write(), std::runtime_error);
            else
                EXPECT_FALSE(write());
            EXPECT_EQ(db->count("people"), next);
            EXPECT_EQ(db->count("child"), 0);
            EXPECT_EQ(rows().size(), logBefore);
            EXPECT_EQ(notice->posts, postsBefore);
            EXPECT_EQ(committed.size(), committedBefore);

            // The next writes of both kinds go through, and the change log
            // holds only what they wrote (the failed body's hook is gone).
            const auto id = "ok" + std::to_string(next++);
            ASSERT_TRUE(db->writeLocal(
                [&](sqlite3* h) { return run(h, "INSERT INTO parent(id) VALUES('x'); DELETE FROM parent;"); }));
            addPerson(id);
            EXPECT_EQ(rows().size(), logBefore + 1);
            EXPECT_EQ(rows().back().key, "person/" + id);
            EXPECT_EQ(notice->posts, postsBefore + 1);
        }
    }
}

TEST_F(ChangeLogTest, ABatchWritesEachRowInItsOwnTransactionAndAnnouncesThemAfterwards) {
    auto insert = [](const std::string& id) {
        return [id](sqlite3* h) {
            const auto sql = "INSERT INTO people(id, display_name, updated_at) VALUES('" + id + "','Ann',1)";
            return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        };
    };
    int postsInside = -1;
    db->batch([&](TavikDB::Batch& batch) {
        EXPECT_TRUE(batch.writesEnabled());
        EXPECT_TRUE(batch.apply("people", "person/a", "insert", "remote", insert("a")));
        EXPECT_FALSE(batch.apply("people", "person/b", "insert", "remote", [](sqlite3*) { return false; }));
        EXPECT_TRUE(batch.apply("people", "person/a", "update", "remote", [](sqlite3*) { return true; }));  // no change
        EXPECT_TRUE(batch.apply("people", "person/c", "insert", "native", insert("c")));
        postsInside = notice->posts;
    });
    EXPECT_EQ(postsInside, 0);  // announced once the queue is left
    EXPECT_EQ(notice->posts, 2);
    EXPECT_EQ(committed, (std::vector<std::string>{"people/remote", "people/native"}));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0].key, "person/a");
    EXPECT_EQ(rows()[1].key, "person/c");

    // Work that throws after a write still announces the write.
    EXPECT_THROW(db->batch([&](TavikDB::Batch& batch) {
        EXPECT_TRUE(batch.apply("people", "person/d", "insert", "native", insert("d")));
        throw std::runtime_error("later");
    }),
                 std::runtime_error);
    EXPECT_EQ(notice->posts, 3);
    EXPECT_EQ(db->count("people"), 3);
}

TEST_F(ChangeLogTest, PrimaryRowIsLoggedOnceUnderTheCallersKey) {
    addPerson("p1");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].tbl, "people");
    EXPECT_EQ(r[0].key, "person/p1");
    EXPECT_EQ(r[0].op, "insert");
    EXPECT_EQ(r[0].actor, "native");
    EXPECT_EQ(r[0].fields, std::nullopt);  // no row before an insert
    EXPECT_EQ(committed, std::vector<std::string>{"people/native"});
    EXPECT_EQ(notice->posts, 1);
}

TEST_F(ChangeLogTest, TouchedRowsOfOtherTablesAreLoggedOnceEachWithTheirKeys) {
    addPerson("p1");
    ASSERT_TRUE(sql("tags", "t1", "insert", "INSERT INTO tags(id,label,updated_at) VALUES('t1','Hot',1)"));
    ASSERT_TRUE(sql("people", "person/p1", "update",
                    "UPDATE people SET display_name='Bea', email='b@x' WHERE id='p1';"
                    "INSERT INTO person_tags(person_id, tag_id, at) VALUES('p1','t1',1);"
                    "UPDATE tags SET label='Warm' WHERE id='t1';"
                    "UPDATE tags SET label='Hotter' WHERE id='t1';"
                    "INSERT INTO stages(key,label,ord,kind,updated_at) VALUES('custom','C',20,'open',1);"
                    "DELETE FROM stages WHERE key='custom';"));
    auto r = rows();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[2].key, "person/p1");
    EXPECT_EQ(r[2].fields, R"(["display_name","email"])");
    // The row deleted later in the body is still logged by its first touch;
    // deletes of other rows leave nothing of their own.
    EXPECT_EQ(r[3].tbl + " " + r[3].key + " " + r[3].op, "person_tags p1|t1 insert");
    EXPECT_EQ(r[4].tbl + " " + r[4].key + " " + r[4].op, "tags t1 update");
    EXPECT_EQ(r[3].at, r[2].at);
    EXPECT_EQ(r[3].fields, std::nullopt);
    EXPECT_EQ(r[4].actor, "native");
}

TEST_F(ChangeLogTest, DeletesTheBodyNamesAreLoggedAfterTheWritesOwnRowAndVanishWithARollback) {
    ASSERT_TRUE(sql("tags", "t1", "insert", "INSERT INTO tags(id,label,updated_at) VALUES('t1','Hot',1)"));
    ASSERT_TRUE(sql("tags", "t2", "insert", "INSERT INTO tags(id,label,updated_at) VALUES('t2','Cold',1)"));
    auto removeBoth = [&](bool succeed) {
        return db->apply("tags", "t1", "delete", "native", [&](sqlite3* h) {
            TavikDB::noteDeleted(h, "tags", "t1");  // the write's own row: logged once
            TavikDB::noteDeleted(h, "tags", "t2");
            return sqlite3_exec(h, "DELETE FROM tags WHERE id IN ('t1','t2')", nullptr, nullptr, nullptr) ==
                       SQLITE_OK &&
                   succeed;
        });
    };
    ASSERT_FALSE(removeBoth(false));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(db->count("tags"), 2);

    ASSERT_TRUE(removeBoth(true));
    auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].tbl + " " + r[2].key + " " + r[2].op, "tags t1 delete");
    EXPECT_EQ(r[3].tbl + " " + r[3].key + " " + r[3].op, "tags t2 delete");
    // Outside a body the note is ignored.
    db->read([](sqlite3* h) { TavikDB::noteDeleted(h, "tags", "t3"); });
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(ChangeLogTest, RewritingTheSameValuesGivesAnEmptyFieldList) {
    addPerson("p1");
    ASSERT_TRUE(sql("people", "p1", "update", "UPDATE people SET display_name='Ann', updated_at=1.0 WHERE id='p1'"));
    EXPECT_EQ(rows().back().fields, "[]");
}

TEST_F(ChangeLogTest, FullTextShadowTablesNeverReachTheLog) {
    ASSERT_TRUE(sql("threads", "t1", "insert",
                    "INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','p1','instagram',1)"));
    ASSERT_TRUE(sql("messages", "m1", "insert",
                    "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                    "VALUES('m1','t1','in','text','hello there',1,1)"));
    for (const auto& row : rows()) {
        EXPECT_EQ(row.tbl.find("fts"), std::string::npos) << row.tbl;
        EXPECT_NE(row.tbl.rfind("sqlite_", 0), 0u) << row.tbl;
    }
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ChangeLogTest, ChangeRowThatCannotBeWrittenRollsBackTheBody) {
    db->read([](sqlite3* h) {
        sqlite3_exec(h, "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.changes BEGIN SELECT RAISE(ABORT,'no'); END",
                     nullptr, nullptr, nullptr);
    });
    EXPECT_FALSE(
        sql("people", "person/p9", "insert", "INSERT INTO people(id, display_name, updated_at) VALUES('p9','Ann',1)"));
    EXPECT_EQ(db->count("people"), 0);
    EXPECT_TRUE(committed.empty());
}

TEST(MirrorFieldChanges, ValuesCompareByKindAndNumber) {
    using V = MirrorFieldChanges::Value;
    struct Case {
        V a, b;
        bool same;
    } cases[] = {
        {V{std::int64_t{5}}, V{5.0}, true},
        {V{std::int64_t{5}}, V{5.5}, false},
        {V{std::string("5")}, V{std::int64_t{5}}, false},
        {V{}, V{std::string()}, false},
        {V{}, V{}, true},
        {V{std::string("é")}, V{std::string("é")}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(MirrorFieldChanges::same(c.a, c.b), c.same);
    MirrorFieldChanges::Snapshot before{{"stage", V{std::string("a")}}, {"gone", V{}}};
    MirrorFieldChanges::Snapshot after{{"stage", V{std::string("b")}}, {"email", V{std::string("x")}}, {"handle", V{}}};
    EXPECT_EQ(MirrorFieldChanges::fields(before, after), (std::vector<std::string>{"email", "stage"}));
    EXPECT_EQ(MirrorFieldChanges::fields(std::nullopt, after), std::nullopt);
}

// Observers ---------------------------------------------------------------

struct Inbox {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::vector<TavikDB::Change>> batches;

    TavikDB::Handler handler() {
        return [this](const std::vector<TavikDB::Change>& b) {
            std::lock_guard lock(mutex);
            batches.push_back(b);
            cv.notify_all();
        };
    }
    bool waitFor(size_t n, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return batches.size() >= n; });
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return batches.size();
    }
};

TEST_F(ChangeLogTest, ObserversShareOneOrderedBatchAndNeverSeeOlderRows) {
    addPerson("before_open");
    db.reset();
    db = std::make_unique<TavikDB>(dir.path());
    db->setWriteEnabled([] { return true; });
    ASSERT_TRUE(db->open());
    addPerson("while_nobody_listens");

    Inbox a, b;
    auto hearA = db->observe(a.handler());
    auto hearB = db->observe(b.handler());
    addPerson("p2");
    ASSERT_TRUE(a.waitFor(1, 3s));
    ASSERT_TRUE(b.waitFor(1, 3s));
    std::vector<std::string> keys;
    for (auto& c : a.batches[0]) keys.push_back(c.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"person/while_nobody_listens", "person/p2"}));
    EXPECT_EQ(a.batches[0].size(), b.batches[0].size());

    hearA.cancel();
    addPerson("p3");
    ASSERT_TRUE(b.waitFor(2, 3s));
    EXPECT_EQ(a.count(), 1u);
    db.reset();  // the database goes first; the token left over must not reach it
}

TEST_F(ChangeLogTest, AnotherProcessWriteReachesObserversThroughTheNotice) {
    test::TempHome home;  // both processes find the notice's marker under it
    db->setChangeNotice(ChangeNotice::named(kDatabaseChangedNotice));
    Inbox inbox;
    auto heard = db->observe(inbox.handler());
    const std::string folder = dir.path().string();

    ASSERT_EQ(test::run({STORE_WRITER, folder, "c1"}), 0);
    auto start = std::chrono::steady_clock::now();  // the child posted before it ended
    ASSERT_TRUE(inbox.waitFor(1, 3s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);  // no waiting for the two-second poll
    ASSERT_EQ(inbox.batches[0].size(), 1u);
    EXPECT_EQ(inbox.batches[0][0].key, "person/c1");
    EXPECT_EQ(inbox.batches[0][0].actor, "child");

    // Without the notice the poll still finds it.
    ASSERT_EQ(test::run({STORE_WRITER, folder, "c2", "--no-notice"}), 0);
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(inbox.waitFor(2, 4s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
    EXPECT_EQ(inbox.batches[1][0].key, "person/c2");
}

// With SQLite's session extension recording every row change of a run of
// varied bodies, every inserted or updated key must be in the change log.
TEST_F(ChangeLogTest, EveryChangedKeyOfTheSchemaReachesTheLog) {
    sqlite3_session* session = nullptr;
    db->read([&](sqlite3* h) {
        ASSERT_EQ(sqlite3session_create(h, "main", &session), SQLITE_OK);
        sqlite3session_table_filter(
            session,
            [](void*, const char* t) {
                std::string name = t;
                return int(name != "changes" && name.rfind("msg_fts", 0) != 0 && name.rfind("sqlite_", 0) != 0);
            },
            nullptr);
        ASSERT_EQ(sqlite3session_attach(session, nullptr), SQLITE_OK);
    });
    addPerson("a1");
    ASSERT_TRUE(sql("threads", "thread/t1", "insert",
                    "INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','a1','instagram',1);"
                    "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at)"
                    " VALUES('m1','t1','in','text','hi',1,1),('m2','t1','out','text','yo',2,2);"
                    "UPDATE people SET stage='qualified' WHERE id='a1';"));
    ASSERT_TRUE(sql("tags", "t9", "insert",
                    "INSERT INTO tags(id,label,updated_at) VALUES('t9','Hot',1);"
                    "INSERT INTO person_tags(person_id, tag_id, at) VALUES('a1','t9',1);"
                    "INSERT INTO channel_members(channel_id, member_id, added_at) VALUES('general','u1',1);"
                    "INSERT INTO meta(key,value) VALUES('some.cursor','3');"));
    ASSERT_TRUE(sql("messages", "m1", "update",
                    "UPDATE messages SET body='hello' WHERE id='m1'; DELETE FROM messages WHERE id='m2'"));

    std::set<std::pair<std::string, std::string>> logged;
    for (const auto& r : rows()) {
        logged.insert({r.tbl, r.key});
        auto slash = r.key.rfind('/');
        if (slash != std::string::npos) logged.insert({r.tbl, r.key.substr(slash + 1)});
    }
    int checked = 0;
    db->read([&](sqlite3* h) {
        int size = 0;
        void* blob = nullptr;
        ASSERT_EQ(sqlite3session_changeset(session, &size, &blob), SQLITE_OK);
        sqlite3_changeset_iter* it = nullptr;
        ASSERT_EQ(sqlite3changeset_start(&it, size, blob), SQLITE_OK);
        while (sqlite3changeset_next(it) == SQLITE_ROW) {
            const char* table = nullptr;
            int columns = 0, op = 0, indirect = 0;
            sqlite3changeset_op(it, &table, &columns, &op, &indirect);
            if (op == SQLITE_DELETE) continue;
            unsigned char* pk = nullptr;
            int pkCount = 0;
            sqlite3changeset_pk(it, &pk, &pkCount);
            std::string key;
            bool first = true;
            for (int i = 0; i < columns; ++i) {
                if (!pk[i]) continue;
                sqlite3_value* v = nullptr;
                if (op == SQLITE_INSERT)
                    sqlite3changeset_new(it, i, &v);
                else
                    sqlite3changeset_old(it, i, &v);
                if (!first) key += "|";
                first = false;
                if (v && sqlite3_value_text(v)) key += reinterpret_cast<const char*>(sqlite3_value_text(v));
            }
            EXPECT_TRUE(logged.count({table, key})) << table << " " << key;
            ++checked;
        }
        sqlite3changeset_finalize(it);
        sqlite3_free(blob);
        sqlite3session_delete(session);
    });
    EXPECT_EQ(checked, 7);  // m2 came and went within the run
}

}  // namespace
}  // namespace tavik
