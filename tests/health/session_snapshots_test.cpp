#include "core/health/session_snapshots.h"
#include "core/health/health_log.h"
#include "core/platform/atomic_file.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <set>

namespace tavik {
namespace fs = std::filesystem;

namespace {
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

long long countRows(const fs::path& file) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM observations", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            n = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}
}  // namespace

class LaunchSnapshotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        HealthLog::shared().resetForTesting();
        MainThread::drain();
    }
    void TearDown() override { HealthLog::shared().resetForTesting(); }
    std::string take() {
        testing::internal::CaptureStderr();
        SessionSnapshots::take(dir.path(), clock);
        return testing::internal::GetCapturedStderr();
    }
    test::TempDir dir;
    ManualClock clock{1'700'000'000.9};
    fs::path snapshot = dir.path() / "backups" / "1700000000";
};

TEST_F(LaunchSnapshotsTest, FirstLaunchWithNothingMakesAnEmptyPrivateFolder) {
    EXPECT_NE(take().find("tavik.snapshots: 0 files → backups/1700000000"), std::string::npos);
    ASSERT_TRUE(fs::is_directory(snapshot));
    EXPECT_TRUE(namesIn(snapshot).empty());
    EXPECT_EQ(modeOf(snapshot), 0700u);
    EXPECT_EQ(modeOf(dir.path() / "backups"), 0700u);
    EXPECT_TRUE(HealthLog::shared().recent().empty());
}

TEST_F(LaunchSnapshotsTest, HistoryIsCopiedWithWhatOnlyItsLogHolds) {
    ASSERT_TRUE(writeFileAtomically(dir.path() / "mythos.json", "{\"m\":1}").empty());
    ASSERT_TRUE(writeFileAtomically(dir.path() / "chats.json", "[]").empty());
    ASSERT_TRUE(writeFileAtomically(dir.path() / "canvases.json", "{}").empty());  // not on the list

    // A writer that never checkpoints: the rows live only in history.sqlite-wal.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "history.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                   "CREATE TABLE observations(id TEXT PRIMARY KEY, claim TEXT);"),
              SQLITE_OK);
    for (int i = 0; i < 50; ++i) {
        auto sql = "INSERT INTO observations VALUES('o" + std::to_string(i) + "','c')";
        ASSERT_EQ(exec(db, sql.c_str()), SQLITE_OK);
    }
    ASSERT_GT(fs::file_size(dir.path() / "history.sqlite-wal"), 0u);

    EXPECT_NE(take().find("tavik.snapshots: 3 files → backups/1700000000"), std::string::npos);
    sqlite3_close(db);
    EXPECT_EQ(namesIn(snapshot), (std::set<std::string>{"mythos.json", "chats.json", "history.sqlite"}));
    EXPECT_EQ(readFile(snapshot / "mythos.json"), "{\"m\":1}");
    EXPECT_EQ(countRows(snapshot / "history.sqlite"), 50);
    EXPECT_EQ(modeOf(snapshot / "history.sqlite"), 0600u);
    EXPECT_EQ(modeOf(snapshot / "chats.json"), 0600u);
}

TEST_F(LaunchSnapshotsTest, KeepsTheSevenGreatestNamesAndLeavesOtherEntriesAlone) {
    for (auto name : {"1600000001", "1600000002", "1600000003", "1600000004", "1600000005", "1600000006", "1600000007",
                      "1600000008", "999", "abc", "1600000009.zip"}) {
        fs::create_directories(dir.path() / "backups" / name);
    }
    take();
    // Descending string order puts "999" first, then the new one.
    EXPECT_EQ(namesIn(dir.path() / "backups"),
              (std::set<std::string>{"999", "1700000000", "1600000008", "1600000007", "1600000006", "1600000005",
                                     "1600000004", "abc", "1600000009.zip"}));
}

TEST_F(LaunchSnapshotsTest, SecondLaunchInTheSameSecondNotesEveryCopy) {
    ASSERT_TRUE(writeFileAtomically(dir.path() / "offer.json", "{}").empty());
    ASSERT_TRUE(writeFileAtomically(dir.path() / "clients.json", "{}").empty());
    take();
    EXPECT_NE(take().find("tavik.snapshots: 0 files"), std::string::npos);
    auto recent = HealthLog::shared().recent();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0]["subsystem"], "snapshot");
    EXPECT_EQ(recent[0]["message"], "copy clients.json failed: File exists");
    EXPECT_EQ(recent[1]["message"], "copy offer.json failed: File exists");
    EXPECT_TRUE(HealthLog::shared().degraded().empty());
}

TEST_F(LaunchSnapshotsTest, UncreatableFolderIsNotedAndNothingElseHappens) {
    ASSERT_TRUE(writeFileAtomically(dir.path() / "backups", "a file in the way").empty());
    ASSERT_TRUE(writeFileAtomically(dir.path() / "mythos.json", "{}").empty());
    EXPECT_EQ(take().find("tavik.snapshots:"), std::string::npos);
    auto recent = HealthLog::shared().recent();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0]["message"].get<std::string>().rfind("cannot create 1700000000: ", 0), 0u);
}

TEST(SnapshotNames, IntegerNamesOnly) {
    for (auto name : {"1700000000", "+12", "-3", "0", "9223372036854775807", "-9223372036854775808"}) {
        EXPECT_TRUE(SessionSnapshots::isSnapshotName(name)) << name;
    }
    for (auto name : {"", "+", "-", "+-5", "12a", "1.5", " 12", "9223372036854775808", "abc"}) {
        EXPECT_FALSE(SessionSnapshots::isSnapshotName(name)) << name;
    }
}

}  // namespace tavik
