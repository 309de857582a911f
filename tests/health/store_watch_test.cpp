// The store-file watch against real foreign writers: the sqlite3 command,
// touch, cp and mv, and a process that holds a file open.
#include "core/health/store_watch.h"
#include "core/health/health_log.h"
#include "core/health/session_snapshots.h"
#include "core/platform/atomic_file.h"
#include "core/store/persist.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <csignal>

namespace tavik {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Plays the knowledge index: one connection to each database, used only on its own queue.
class IndexStandIn {
public:
    explicit IndexStandIn(const fs::path& folder) {
        q.sync([&] {
            open(folder / "index.sqlite", &index);
            open(folder / "history.sqlite", &history);
        });
    }
    ~IndexStandIn() {
        q.sync([&] {
            sqlite3_close(index);
            sqlite3_close(history);
        });
    }
    StoreWatch::DataVersions source() {
        return [this] { return q.sync([&] { return std::make_pair(version(index), version(history)); }); };
    }
    void writeHistory(const std::string& sql) {
        q.sync([&] { ASSERT_EQ(sqlite3_exec(history, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); });
    }

private:
    static void open(const fs::path& p, sqlite3** db) {
        ASSERT_EQ(sqlite3_open(p.c_str(), db), SQLITE_OK);
        sqlite3_exec(*db, "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, v TEXT);",
                     nullptr, nullptr, nullptr);
    }
    static std::optional<std::int64_t> version(sqlite3* db) {
        if (!db) return std::nullopt;
        sqlite3_stmt* st = nullptr;
        std::int64_t v = 0;
        if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            v = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        return v;
    }
    SerialQueue q{"test.index"};
    sqlite3* index = nullptr;
    sqlite3* history = nullptr;
};

}  // namespace

class StoreWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        HealthLog::shared().resetForTesting();
        MainThread::drain();
        ASSERT_TRUE(writeFileAtomically(folder / "canvases.json", "{\"boards\":[]}").empty());
    }
    void TearDown() override { HealthLog::shared().resetForTesting(); }

    std::unique_ptr<StoreWatch> makeWatch(std::chrono::milliseconds period = 50ms) {
        auto w = std::make_unique<StoreWatch>(StoreWatch::Options{folder, index.source(), period, nullptr});
        w->start();
        // The baselines are taken on the watch's queue; asking for a status
        // waits for them, so a write made next cannot land in them.
        (void)w->status(StoreFile::canvases);
        return w;
    }
    // Waits for `n` more checks of the file.
    void waitChecks(StoreWatch& w, StoreFile f, int n) {
        int target = w.status(f).checks + n;
        ASSERT_TRUE(test::eventually([&] { return w.status(f).checks >= target; }, 10s));
    }
    std::string lastNote() {
        auto recent = HealthLog::shared().recent();
        return recent.empty() ? std::string() : recent.back()["message"].get<std::string>();
    }

    test::TempDir dir;
    fs::path folder = dir.path();
    IndexStandIn index{folder};
};

TEST_F(StoreWatchTest, Sqlite3CommandOnHistoryIsReportedWithinAboutFiveSeconds) {
    ManualClock launch(1'700'000'000);
    SessionSnapshots::take(folder, launch);
    auto watch = makeWatch(5000ms);  // the real period
    ASSERT_EQ(watch->status(StoreFile::history).verdict, StoreVerdict::clean);
    EXPECT_EQ(watch->status(StoreFile::history).reason, "baseline at launch");

    auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(test::run({"sqlite3", (folder / "history.sqlite").string(), "INSERT INTO t(v) VALUES('foreign')"}), 0);
    ASSERT_TRUE(test::eventually([&] { return !watch->faults().empty(); }, 9s));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 7500ms);

    auto note = lastNote();
    EXPECT_EQ(note.rfind("FOREIGN WRITE to history.sqlite \u2014 data_version ", 0), 0u) << note;
    EXPECT_NE(note.find(". nobody else has it open right now (a shell write opens and exits in milliseconds, so this "
                        "does not clear anyone). Newest recoverable copy: backups/1700000000/history.sqlite"),
              std::string::npos)
        << note;
    EXPECT_EQ(HealthLog::shared().degraded(), std::vector<std::string>{"storewatch"});
    auto fault = watch->faults().back();
    EXPECT_EQ(fault.file, StoreFile::history);
    ASSERT_EQ(fault.changes.size(), 1u);
    EXPECT_EQ(watch->status(StoreFile::history).verdict, StoreVerdict::fault);
    EXPECT_EQ(watch->status(StoreFile::index).verdict, StoreVerdict::clean);
}

TEST_F(StoreWatchTest, OwnConnectionWritesAndBracketedSavesRaiseNothing) {
    auto watch = makeWatch();
    index.writeHistory("INSERT INTO t(v) VALUES('mine')");

    watch->selfWriteBegan(StoreFile::canvases);
    ASSERT_TRUE(
        test::eventually([&] { return watch->status(StoreFile::canvases).verdict == StoreVerdict::cannotTell; }, 5s));
    EXPECT_EQ(watch->status(StoreFile::canvases).reason,
              "one of Tavik's own writes is in flight — no verdict is possible until it lands");
    ASSERT_TRUE(Persist::write("{\"boards\":[1]}", folder / "canvases.json", "boards"));
    watch->selfWriteEnded(StoreFile::canvases, true);
    EXPECT_EQ(watch->status(StoreFile::canvases).reason, "after Tavik's own write");
    waitChecks(*watch, StoreFile::canvases, 3);

    EXPECT_TRUE(watch->faults().empty());
    EXPECT_EQ(watch->status(StoreFile::history).verdict, StoreVerdict::clean);
    EXPECT_EQ(watch->status(StoreFile::canvases).verdict, StoreVerdict::clean);
    EXPECT_TRUE(HealthLog::shared().degraded().empty());
}

TEST_F(StoreWatchTest, BoardFileChangeLinesNameWhatMoved) {
    auto watch = makeWatch();
    auto file = folder / "canvases.json";

    // touch: a new modification time only.
    ASSERT_EQ(test::run({"touch", "-d", "2030-01-01 00:00:00.5", file.string()}), 0);
    ASSERT_TRUE(test::eventually([&] { return watch->faults().size() == 1; }, 5s));
    auto changes = watch->faults()[0].changes;
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].rfind("mtime ", 0), 0u);
    EXPECT_NE(changes[0].find(" \u2192 1893456000.5"), std::string::npos) << changes[0];

    // An identical copy moved into place: a new inode, the same content.
    ASSERT_EQ(test::run({"cp", "-p", file.string(), (folder / "copy").string()}), 0);
    ASSERT_EQ(test::run({"mv", (folder / "copy").string(), file.string()}), 0);
    ASSERT_TRUE(test::eventually([&] { return watch->faults().size() == 2; }, 5s));
    changes = watch->faults()[1].changes;
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0].rfind("inode ", 0), 0u);
    for (auto& line : changes) EXPECT_EQ(line.rfind("sha256 ", 0), std::string::npos) << line;

    // Deleted: no baseline, the old one kept; new content then faults against it.
    fs::remove(file);
    ASSERT_TRUE(
        test::eventually([&] { return watch->status(StoreFile::canvases).verdict == StoreVerdict::noBaseline; }, 5s));
    EXPECT_EQ(watch->status(StoreFile::canvases).reason, "canvases.json is not on disk");
    ASSERT_TRUE(writeFileAtomically(file, "{\"other\":true}").empty());
    ASSERT_TRUE(test::eventually([&] { return watch->faults().size() == 3; }, 5s));
    bool sawSha = false;
    auto third = watch->faults()[2];
    for (auto& line : third.changes) {
        if (line.rfind("sha256 ", 0) == 0) {
            sawSha = true;
            EXPECT_EQ(line.size(), std::string("sha256 ").size() + 12 + 3 + 5 + 12 + 3);
        }
    }
    EXPECT_TRUE(sawSha);
    EXPECT_EQ(third.backup, std::nullopt);
    EXPECT_NE(lastNote().find("Newest recoverable copy: none"), std::string::npos);
}

TEST_F(StoreWatchTest, TheProcessHoldingTheFileOpenIsNamed) {
    auto file = folder / "canvases.json";
    ASSERT_TRUE(writeFileAtomically(folder / "canvases.json.native-backup-1700000001", "{}").empty());
    ASSERT_TRUE(writeFileAtomically(folder / "canvases.json.native-backup-1700000002", "{}").empty());
    pid_t holder = test::spawn({"sh", "-c", "exec 3<\"$1\"; exec sleep 30", "sh", file.string()});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(test::eventually(
        [&] {
            for (auto& o : StoreWatch::openersOf(file)) {
                if (o.pid == holder && o.path.find("sleep") != std::string::npos) return true;
            }
            return false;
        },
        5s));

    auto watch = makeWatch();
    ASSERT_EQ(test::run({"sh", "-c", "printf ' ' >> \"$1\"", "sh", file.string()}), 0);
    ASSERT_TRUE(test::eventually([&] { return !watch->faults().empty(); }, 5s));
    kill(holder, SIGTERM);
    test::waitExit(holder);

    auto fault = watch->faults()[0];
    ASSERT_EQ(fault.openers.size(), 1u);
    EXPECT_EQ(fault.openers[0].pid, holder);
    EXPECT_FALSE(fault.openers[0].self);
    auto note = lastNote();
    EXPECT_NE(note.find(". pid " + std::to_string(holder) + " " + fault.openers[0].path +
                        ". Newest recoverable copy: canvases.json.native-backup-1700000002"),
              std::string::npos)
        << note;
}

TEST_F(StoreWatchTest, FaultStaysAFaultAndASecondWriteIsASecondFault) {
    auto watch = makeWatch();
    ASSERT_EQ(test::run({"sqlite3", (folder / "index.sqlite").string(), "INSERT INTO t(v) VALUES('x')"}), 0);
    ASSERT_TRUE(test::eventually([&] { return watch->faults().size() == 1; }, 5s));
    EXPECT_NE(lastNote().find("Newest recoverable copy: no backup by design — index.sqlite is derived; recover with "
                              "/index-rebuild"),
              std::string::npos);
    waitChecks(*watch, StoreFile::index, 1);
    EXPECT_TRUE(watch->status(StoreFile::index).stableSinceFault);

    // An own bracket's end does not wash the fault out.
    watch->selfWriteBegan(StoreFile::index);
    watch->selfWriteEnded(StoreFile::index, true);
    EXPECT_EQ(watch->status(StoreFile::index).verdict, StoreVerdict::fault);

    ASSERT_EQ(test::run({"sqlite3", (folder / "index.sqlite").string(), "INSERT INTO t(v) VALUES('y')"}), 0);
    ASSERT_TRUE(test::eventually([&] { return watch->faults().size() == 2; }, 5s));
    EXPECT_EQ(watch->status(StoreFile::index).reason.rfind("changed with no write from Tavik: data_version ", 0), 0u);
}

TEST_F(StoreWatchTest, ClosedConnectionsGiveNoBaselineAndStartingTwiceMakesOneTimer) {
    testing::internal::CaptureStderr();
    StoreWatch watch(StoreWatch::Options{folder, nullptr, 100ms, nullptr});
    auto began = std::chrono::steady_clock::now();
    watch.start();
    watch.start();
    EXPECT_EQ(watch.status(StoreFile::history).verdict, StoreVerdict::noBaseline);
    EXPECT_EQ(watch.status(StoreFile::history).reason, "history.sqlite's connection is not open yet");
    ASSERT_TRUE(test::eventually([&] { return watch.status(StoreFile::canvases).checks >= 4; }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - began, 350ms) << "two timers would check twice as often";
    EXPECT_EQ(watch.status(StoreFile::index).reason,
              "the connection that owns index.sqlite is not open, so data_version cannot be read");
    auto log = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("tavik.storewatch: watching index.sqlite, history.sqlite, canvases.json every",
                                       at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u);

    // Once the index opens its connections, the first sample becomes the baseline.
    watch.setDataVersions(index.source());
    ASSERT_TRUE(
        test::eventually([&] { return watch.status(StoreFile::history).verdict != StoreVerdict::noBaseline; }, 5s));
    EXPECT_EQ(watch.status(StoreFile::history).verdict, StoreVerdict::clean);
}

TEST(StoreIdentityTest, ChangeLines) {
    StoreIdentity a, b;
    a.dataVersion = 3;
    b.dataVersion = 4;
    EXPECT_EQ(b.changesFrom(a, true), std::vector<std::string>{"data_version 3 \u2192 4"});
    EXPECT_TRUE(a.changesFrom(a, true).empty());
    a.inode = 10, b.inode = 11;
    a.size = 5, b.size = 7;
    a.mtime = 1700000000.25, b.mtime = 1700000001;
    a.sha = std::string(64, 'a'), b.sha = std::string(64, 'b');
    EXPECT_EQ(b.changesFrom(a, false),
              (std::vector<std::string>{"inode 10 \u2192 11", "size 5 \u2192 7 bytes",
                                        "mtime 1700000000.25 \u2192 1700000001",
                                        "sha256 aaaaaaaaaaaa\u2026 \u2192 bbbbbbbbbbbb\u2026"}));
}

}  // namespace tavik
