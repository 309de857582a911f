#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tavik {
namespace {

// A store with a small table and every fault it reports kept.
class DemoSeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TavikDB>(dir.path());
        db->setOnFault([this](const std::string& area, const std::string& message, bool) {
            std::lock_guard lock(mutex);
            faults.push_back(area + ": " + message);
        });
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->writeLocal([](sqlite3* h) {
            return sqlite3_exec(h, "CREATE TABLE t (a TEXT, b TEXT NOT NULL)", nullptr, nullptr, nullptr) == SQLITE_OK;
        }));
    }

    bool run(const std::string& sql, const std::vector<DemoSeed::B>& values) {
        return db->writeLocal([&](sqlite3* h) { return DemoSeed::exec(h, sql, values); });
    }

    std::string rows() {
        std::string out;
        db->read([&](sqlite3* h) {
            Statement st(h, "SELECT IFNULL(a, 'NULL'), b, length(b) FROM t ORDER BY rowid");
            while (st.step() == SQLITE_ROW) out += st.text(0) + "|" + st.text(1) + "|" + st.text(2) + ";";
        });
        return out;
    }

    std::vector<std::string> takeFaults() {
        std::lock_guard lock(mutex);
        return std::exchange(faults, {});
    }

    test::TempDir dir;
    std::unique_ptr<TavikDB> db;
    std::mutex mutex;
    std::vector<std::string> faults;
};

TEST_F(DemoSeedTest, BindsEachKindAndNullAndStopsTextAtAnEmbeddedNul) {
    EXPECT_TRUE(run("INSERT INTO t (a, b) VALUES (?, ?)", {std::monostate{}, std::string("one")}));
    EXPECT_TRUE(run("INSERT INTO t (a, b) VALUES (?, ?)", {std::int64_t{7}, 2.5}));
    EXPECT_TRUE(run("INSERT INTO t (a, b) VALUES (?, ?)", {DemoSeed::textOrNull(""), std::string("ab\0cd", 5)}));
    EXPECT_EQ(rows(), "NULL|one|3;7|2.5|3;NULL|ab|2;");
    // An update that matches nothing still finished.
    EXPECT_TRUE(run("UPDATE t SET a = ? WHERE b = ?", {std::string("x"), std::string("none")}));
    EXPECT_TRUE(takeFaults().empty());
}

TEST_F(DemoSeedTest, EveryFaultAnswersFalseWritesNothingAndSaysWhere) {
    const std::string indented = "INSERT INTO t (a, b)\n      VALUES (?,\n\t ?)";
    struct Case {
        std::string sql;
        std::vector<DemoSeed::B> values;
        std::string fault;
    };
    const std::vector<Case> cases = {
        // A NOT NULL column given NULL: the step fails with SQLite's message.
        {indented, {std::string("a"), std::monostate{}},
         "sqlite: step failed — NOT NULL constraint failed: t.b · INSERT INTO t (a, b) VALUES (?, ?)"},
        {"INSERT INTO nowhere VALUES (?)", {std::string("a")}, "sqlite: prepare failed — no such table: nowhere"},
        // Too few and too many values: refused before anything is bound.
        {"INSERT INTO t (a, b) VALUES (?, ?)", {std::string("a")}, "sqlite: bind failed — "},
        {"INSERT INTO t (a, b) VALUES (?, ?)", {std::string("a"), std::string("b"), std::string("c")},
         "sqlite: bind failed — "},
        // A statement that yields a row is not a statement this helper runs.
        {"SELECT ?, ?", {std::string("a"), std::string("b")}, "sqlite: step failed — "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_FALSE(run(c.sql, c.values));
        auto faults = takeFaults();
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    }
    EXPECT_EQ(rows(), "");
    // A select with no row finishes.
    EXPECT_TRUE(run("SELECT a FROM t WHERE b = ?", {std::string("none")}));
}

TEST_F(DemoSeedTest, TheReportedStatementIsOneLineCutAt120Characters) {
    std::string sql = "INSERT INTO nowhere\n   (a)\n\n   VALUES (?) -- " + std::string(200, 'x');
    EXPECT_FALSE(run(sql, {std::string("a")}));
    auto faults = takeFaults();
    ASSERT_EQ(faults.size(), 1u);
    const auto shown = faults[0].substr(faults[0].find(" · ") + std::string(" · ").size());
    EXPECT_EQ(shown.size(), 120u);
    EXPECT_EQ(shown.rfind("INSERT INTO nowhere (a) VALUES (?) -- xxx", 0), 0u);
}

}  // namespace
}  // namespace tavik
