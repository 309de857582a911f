// Saving the board document: the one-second debounce, the write gate, the
// session backup and its pruning, and a write that fails and recovers. Real
// files in a temporary home; time moves only through the manual scheduler.
#include "core/board/board_store.h"
#include "core/health/health_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavik {
namespace {

namespace fs = std::filesystem;
using States = std::vector<std::string>;

constexpr const char* kSaveTestBackupPrefix = "canvases.json.native-backup-";

class BoardSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::drain();
        HealthLog::shared().resetForTesting();
        fs::create_directories(folder);
        store = makeStore();
    }
    void TearDown() override {
        if (store) store->flushPendingWrites();
        store.reset();
        MainThread::drain();
        HealthLog::shared().resetForTesting();
    }

    std::unique_ptr<BoardStore> makeStore() {
        auto made = std::make_unique<BoardStore>(
            BoardStore::Options{.folder = folder, .clock = &clock, .scheduler = &scheduler, .defaults = &defaults});
        made->onSaveStateChange = [this](const std::string& state) { states.push_back(state); };
        made->onDidPersist = [this] { ++persisted; };
        return made;
    }

    // The states reported since the last call.
    States takeStates() {
        MainThread::drain();
        States out;
        out.swap(states);
        return out;
    }

    std::string document() const { return readFile(folder / "canvases.json").value_or("<none>"); }

    // A board to edit, already on disk, with the states of its making taken.
    bool startBoard() {
        store->addCanvas("Board", std::string("b1"), false);
        if (!store->canvas("b1")) return false;
        scheduler.advance(1.0);
        EXPECT_TRUE(store->flushPendingWrites());
        takeStates();
        persisted = 0;
        return true;
    }

    test::TempHome home;
    fs::path folder = home.path() / "workspace";
    ManualClock clock{1'700'000'000.75};
    ManualDelayScheduler scheduler;
    Preferences defaults{"tavik.board.savetest"};
    States states;
    int persisted = 0;
    std::unique_ptr<BoardStore> store;
};

TEST_F(BoardSaveTest, TenEditsHalfASecondApartMakeOneWriteASecondAfterTheLast) {
    ASSERT_TRUE(startBoard());
    for (int i = 0; i < 10; ++i) {
        store->renameCanvas("b1", "Name " + std::to_string(i));
        scheduler.advance(i < 9 ? 0.5 : 0.99);
        EXPECT_TRUE(store->dirty()) << "handed over early, after edit " << i;
    }
    scheduler.advance(0.01);
    EXPECT_FALSE(store->dirty());
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_NE(document().find("Name 9"), std::string::npos) << document();
    States expected(10, "saving");
    expected.push_back("saved");
    EXPECT_EQ(takeStates(), expected);
    EXPECT_EQ(persisted, 1);

    // A write that lands after a newer edit reports the state as it is then.
    scheduler.advance(5);
    store->renameCanvas("b1", "Name 10");
    scheduler.advance(1.0);
    EXPECT_TRUE(store->flushPendingWrites());
    store->renameCanvas("b1", "Name 11");
    EXPECT_EQ(takeStates(), (States{"saving", "saving", "saving"}));
    scheduler.advance(1.0);
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_EQ(takeStates(), States{"saved"});
}

TEST_F(BoardSaveTest, GateKeyIsOnWhenAbsentAndOffWritesNothing) {
    EXPECT_FALSE(defaults.value(BoardStore::kWriteGateKey));
    EXPECT_TRUE(store->writeEnabled());
    EXPECT_EQ(store->saveStateNow(), "saved");

    auto [ok, reason] = store->setWriteEnabled(false);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(reason);
    EXPECT_EQ(takeStates(), States{"viewing"});
    EXPECT_FALSE(store->persistNow());
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_FALSE(fs::exists(folder / "canvases.json"));

    // Remembered across launches.
    store = makeStore();
    EXPECT_FALSE(store->writeEnabled());
    EXPECT_EQ(store->saveStateNow(), "viewing");

    // On again with nothing to write: "saved" at once and no write.
    store->setWriteEnabled(true);
    EXPECT_EQ(takeStates(), States{"saved"});
    scheduler.advance(5);
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_FALSE(fs::exists(folder / "canvases.json"));
    EXPECT_EQ(persisted, 0);
}

TEST_F(BoardSaveTest, EditsWhileTheGateIsOffWaitInMemory) {
    ASSERT_TRUE(startBoard());
    const std::string saved = document();

    // Switched off while a debounced write is pending: it never happens.
    store->renameCanvas("b1", "Pending");
    store->setWriteEnabled(false);
    EXPECT_EQ(takeStates(), (States{"saving", "viewing"}));
    for (int i = 0; i < 3; ++i) store->renameCanvas("b1", "Off " + std::to_string(i));
    scheduler.advance(5);
    EXPECT_FALSE(store->flushPendingWrites()) << "memory holds edits the disk does not";
    EXPECT_EQ(document(), saved);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->saveStateNow(), "viewing");
    EXPECT_EQ(takeStates(), States{});

    store->setWriteEnabled(true);
    EXPECT_EQ(takeStates(), States{"saving"});
    scheduler.advance(0.99);
    EXPECT_TRUE(store->dirty());
    scheduler.advance(0.01);
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_NE(document().find("Off 2"), std::string::npos);
    EXPECT_EQ(takeStates(), States{"saved"});
    EXPECT_EQ(persisted, 1);
}

TEST_F(BoardSaveTest, InvalidUtf8IsReplacedInsteadOfStoppingEverySave) {
    ASSERT_TRUE(startBoard());
    store->renameCanvas("b1", std::string("caf\xC3"));
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_NE(document().find("caf\xEF\xBF\xBD"), std::string::npos) << document();
}

TEST_F(BoardSaveTest, TheSavedDocumentReadsBackWithTheSameValuesAndNumberTypes) {
    const auto fixture = nlohmann::json::parse(
        R"([{"id":"b1","name":"Pl\"an\\ \u0001\t\n\u001f \u00e9 \ud83d\ude00 \u007f","zeta":1,"alpha":{"nested":[1,-2,3.5,40.0,1e300,-0.0,1.7000000000000002e-7]},
        "nodes":[{"id":"n1","type":"note","position":{"x":40.0,"y":-3},"width":18446744073709551615,"selected":true,
        "data":{"createdAt":1700000000.25,"none":null,"empty":"","list":[],"object":{}}}],"edges":[]},{"name":"no id"}])");
    auto withLong = fixture;
    const std::string longText(BoardStore::kBlobBytes, 'x');
    withLong[0]["nodes"][0]["data"]["long"] = longText;
    ASSERT_EQ(writeFileAtomically(folder / "canvases.json", withLong.dump()), "");
    store->load();
    ASSERT_EQ(store->canvases().size(), 1u);
    EXPECT_TRUE(store->persistNow());
    EXPECT_TRUE(store->flushPendingWrites());
    auto saved = nlohmann::json::parse(document());
    // The long value went to a blob file; the store still holds the text.
    auto& reference = saved[0]["nodes"][0]["data"]["long"];
    EXPECT_EQ(reference.get<std::string>().rfind("@blob:", 0), 0u) << reference;
    EXPECT_EQ(store->rawRoot(), withLong);
    reference = longText;
    // nlohmann's own dump tells 40.0 from 40, so equal dumps mean equal types too.
    EXPECT_EQ(saved.dump(), withLong.dump());
}

// The first write of a launch copies the old document once; only the seven
// newest backups (by name) stay.
TEST_F(BoardSaveTest, FirstWriteOfALaunchTakesOneSessionBackup) {
    struct Case {
        const char* name;
        bool document;
        int planted;              // older backups already there
        bool blocked;             // a folder sits where the backup goes
        int backupsAfter;         // backup files afterwards
        const char* logged;       // a line the write logs
        const char* neverLogged;  // a line it must not log
    };
    const Case cases[] = {
        {"first backup", true, 0, false, 1, "wrote session backup canvases.json.native-backup-1700000000", "pruned"},
        {"seven kept", true, 6, false, 7, "wrote session backup", "pruned"},
        {"ten prune to seven", true, 9, false, 7, "pruned 3 old backups", "FAILED"},
        {"no document", false, 0, false, 0, "persisted canvases.json", "session backup"},
        {"copy fails", true, 0, true, 0, "session backup FAILED canvases.json.native-backup-1700000000",
         "wrote session backup"},
    };
    const auto backupsIn = [](const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && name.rfind(kSaveTestBackupPrefix, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HealthLog::shared().resetForTesting();
        folder = home.path() / c.name;
        fs::create_directories(folder);
        if (c.document) ASSERT_EQ(writeFileAtomically(folder / "canvases.json", "old document"), "");
        for (int i = 0; i < c.planted; ++i) {
            const std::string name = kSaveTestBackupPrefix + std::to_string(1'600'000'000 + i);
            ASSERT_EQ(writeFileAtomically(folder / name, "older"), "");
        }
        if (c.blocked) fs::create_directories(folder / (std::string(kSaveTestBackupPrefix) + "1700000000"));
        store = makeStore();

        testing::internal::CaptureStderr();
        EXPECT_TRUE(store->persistNow());
        EXPECT_TRUE(store->flushPendingWrites());
        MainThread::drain();  // the prune after the backup
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find(c.neverLogged), std::string::npos) << log;

        const auto backups = backupsIn(folder);
        EXPECT_EQ(static_cast<int>(backups.size()), c.backupsAfter);
        if (c.document && !c.blocked) {
            EXPECT_EQ(readFile(folder / backups.back()), "old document");
            EXPECT_EQ(backups.back(), std::string(kSaveTestBackupPrefix) + "1700000000");
        }
        if (c.planted == 9) EXPECT_EQ(backups.front(), std::string(kSaveTestBackupPrefix) + "1600000003");
        if (c.blocked) {
            EXPECT_FALSE(HealthLog::shared().entries().empty());
            EXPECT_EQ(document(), "[]") << "a failed backup does not stop the save";
        }

        // Later writes of the same launch take none, even when the first had no document to copy.
        clock.advance(5);
        EXPECT_TRUE(store->persistNow());
        EXPECT_TRUE(store->flushPendingWrites());
        MainThread::drain();
        EXPECT_EQ(backupsIn(folder), backups);
        clock.set(1'700'000'000.75);
    }
}

TEST_F(BoardSaveTest, AFailedWriteKeepsTheOldDocumentAndRetriesUnaided) {
    ASSERT_EQ(writeFileAtomically(folder / "canvases.json", "old document"), "");
    const fs::path obstacle = folder / "canvases.json.native-tmp";
    fs::create_directories(obstacle);

    EXPECT_TRUE(store->persistNow());
    EXPECT_FALSE(store->flushPendingWrites());
    EXPECT_EQ(document(), "old document");
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->saveStateNow(), "saving");
    const auto degraded = HealthLog::shared().degraded();
    EXPECT_NE(std::find(degraded.begin(), degraded.end(), "boards"), degraded.end());
    const auto notes = HealthLog::shared().entries();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().subsystem, "boards");
    EXPECT_NE(notes.back().message.find("could not save canvases.json"), std::string::npos);
    EXPECT_EQ(takeStates(), States{"saving"});

    // The first retry, a second later, fails too; the next waits two seconds.
    scheduler.advance(1.0);
    EXPECT_FALSE(store->dirty()) << "the retry handed a write over";
    EXPECT_FALSE(store->flushPendingWrites());
    EXPECT_EQ(takeStates(), States{"saving"});

    fs::remove(obstacle);
    scheduler.advance(1.9);
    EXPECT_TRUE(store->dirty());
    scheduler.advance(0.1);
    EXPECT_FALSE(store->dirty()) << "the retry handed a write over";
    EXPECT_TRUE(store->flushPendingWrites());
    EXPECT_EQ(document(), "[]");
    EXPECT_FALSE(fs::exists(obstacle));
    EXPECT_EQ(takeStates(), States{"saved"});
    EXPECT_TRUE(HealthLog::shared().degraded().empty());
    EXPECT_EQ(store->saveStateNow(), "saved");
}

}  // namespace
}  // namespace tavik
