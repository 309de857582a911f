#include "core/shell/workspace_backup.h"

#include "core/board/board_store.h"
#include "core/health/health_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/preferences.h"
#include "core/shell/board_store_documents.h"
#include "core/util/delay_scheduler.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>

using tavik::BackupDialogs;
using tavik::BoardDocuments;
using tavik::ManualClock;
using tavik::WorkspaceBackup;
using tavik::WriteSwitchAnswer;
namespace fs = std::filesystem;

namespace {

// Answers as the user would, and writes down what was shown, in order.
class ScriptedBackupDialogs : public BackupDialogs {
public:
    std::optional<fs::path> saveAnswer, openAnswer;
    bool confirmAnswer = true;
    std::vector<std::string> shown;

    std::optional<fs::path> chooseSaveLocation(const std::string& title, const std::string& proposedName) override {
        shown.push_back("save: " + title + " | " + proposedName);
        return saveAnswer;
    }
    std::optional<fs::path> chooseFileToOpen(const std::string& title) override {
        shown.push_back("open: " + title);
        return openAnswer;
    }
    void warn(const std::string& title, const std::string& message) override {
        shown.push_back("warn: " + title + " | " + message);
    }
    bool confirm(const std::string& title, const std::string& message, const std::string& confirmButton,
                 const std::string& cancelButton) override {
        shown.push_back("confirm: " + title + " | " + message + " | " + confirmButton + " / " + cancelButton);
        return confirmAnswer;
    }
};

// A board store whose answers each test sets.
class ScriptedBoards : public BoardDocuments {
public:
    bool writeOn = true;
    WriteSwitchAnswer switchAnswer{true, std::nullopt};
    std::optional<std::string> backup = std::string("{\n  \"version\" : 4\n}");
    std::optional<int> imported = 3;
    std::vector<std::string> importedBytes;

    bool writeEnabled() const override { return writeOn; }
    WriteSwitchAnswer setWriteEnabled(bool on) override {
        if (switchAnswer.accepted) writeOn = on;
        return switchAnswer;
    }
    std::optional<std::string> exportBackupData() override { return backup; }
    std::optional<int> importCanvases(const std::string& bytes) override {
        importedBytes.push_back(bytes);
        return imported;
    }
    bool dirty() const override { return false; }
};

// 7 March 2025, 12:00 UTC.
constexpr double kSeventhOfMarch2025Noon = 1741348800.0;

const std::string kConfirmShown =
    "confirm: Replace your boards with this backup? | This overwrites the current boards in memory and \u2014 because "
    "Write is on \u2014 persists to canvases.json (a one-time timestamped backup is taken first). This can't be "
    "undone. | Import & Overwrite / Cancel";

class WorkspaceBackupTest : public ::testing::Test {
protected:
    tavik::test::TempDir folder;
    ManualClock clock{kSeventhOfMarch2025Noon};
    ScriptedBoards boards;
    ScriptedBackupDialogs dialogs;
    std::vector<std::string> console;
    WorkspaceBackup backup{boards, dialogs, clock, [this](std::string_view line) { console.emplace_back(line); }};

    fs::path writeBackupFile(const std::string& bytes) {
        auto path = folder.path() / "picked.json";
        EXPECT_EQ(tavik::writeFileAtomically(path, bytes), "");
        return path;
    }
};

// Sets TZ for the life of the object.
class BackupTimeZone {
public:
    explicit BackupTimeZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) previous_ = was;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~BackupTimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

}  // namespace

TEST_F(WorkspaceBackupTest, WriteSwitch) {
    struct Row {
        bool on;
        WriteSwitchAnswer answer;
        bool storeBefore;
        bool shown;
        std::vector<std::string> alerts;
    };
    const std::vector<Row> rows = {
        {true, {true, std::nullopt}, false, true, {}},
        {false, {true, std::nullopt}, true, false, {}},
        // Turning writing off never warns, even with a reason.
        {false, {false, "Another window holds the boards."}, true, true, {}},
        {true, {false, std::nullopt}, false, false, {"warn: Can't enable writing | Refused."}},
        {true,
         {false, "The boards file changed on disk."},
         true,
         false,
         {"warn: Can't enable writing | The boards file changed on disk."}},
    };
    for (const auto& row : rows) {
        dialogs.shown.clear();
        boards.writeOn = row.storeBefore;
        boards.switchAnswer = row.answer;
        EXPECT_EQ(backup.attemptWrite(row.on), row.shown) << row.on << " " << row.answer.reason.value_or("-");
        EXPECT_EQ(dialogs.shown, row.alerts);
    }
}

TEST_F(WorkspaceBackupTest, ExportWritesTheAssembledBytesUnderTheProposedName) {
    EXPECT_EQ(backup.backupFileName(), "Tavik-backup-2025-03-07.json");
    const auto target = folder.path() / "mine.json";
    dialogs.saveAnswer = target;
    boards.backup = std::string("{\n  \"version\" : 4,\n  \"name\" : \"caf\xc3\xa9\"\n}");

    EXPECT_EQ(backup.exportBackup(), WorkspaceBackup::Outcome::completed);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"save: Export workspace backup | Tavik-backup-2025-03-07.json"});
    EXPECT_EQ(tavik::readFile(target), boards.backup);
}

TEST_F(WorkspaceBackupTest, ExportFailuresAndCancel) {
    // Nothing assembled: one alert, no panel.
    boards.backup = std::nullopt;
    EXPECT_EQ(backup.exportBackup(), WorkspaceBackup::Outcome::failed);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"warn: Export failed | Couldn't assemble the workspace backup."});

    // Cancelled panel: no file, no alert.
    boards.backup = "{}";
    dialogs.shown.clear();
    EXPECT_EQ(backup.exportBackup(), WorkspaceBackup::Outcome::cancelled);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // A place that cannot be written: the system's words.
    dialogs.shown.clear();
    dialogs.saveAnswer = folder.path() / "no-such-folder" / "b.json";
    EXPECT_EQ(backup.exportBackup(), WorkspaceBackup::Outcome::failed);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1], "warn: Export failed | No such file or directory");
}

TEST_F(WorkspaceBackupTest, ImportWithWritingOffWarnsAndOpensNoPanel) {
    boards.writeOn = false;
    dialogs.openAnswer = writeBackupFile("{}");
    EXPECT_EQ(backup.importBackup(), WorkspaceBackup::Outcome::failed);
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{
                  "warn: Import arrives with the Settings tab | Importing a backup overwrites your boards, so it "
                  "needs write access \u2014 which returns inside the Settings tab in a later build. For now the app "
                  "stays read-only, and your boards keep saving through the web Tavik."});
    EXPECT_TRUE(boards.importedBytes.empty());
}

TEST_F(WorkspaceBackupTest, ImportHandsTheFileBytesOverOnlyAfterConfirmation) {
    const std::string bytes = "{\"version\":4,\"canvases\":[]}\n";
    dialogs.openAnswer = writeBackupFile(bytes);
    EXPECT_EQ(backup.importBackup(), WorkspaceBackup::Outcome::completed);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"open: Import a backup", kConfirmShown}));
    EXPECT_EQ(boards.importedBytes, std::vector<std::string>{bytes});
    EXPECT_EQ(console, std::vector<std::string>{"tavik.native: imported 3 boards"});
}

TEST_F(WorkspaceBackupTest, ImportEndsWithoutTouchingTheBoards) {
    // Cancelled panel.
    EXPECT_EQ(backup.importBackup(), WorkspaceBackup::Outcome::cancelled);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"open: Import a backup"});

    // Cancelled confirmation.
    dialogs.shown.clear();
    dialogs.openAnswer = writeBackupFile("{}");
    dialogs.confirmAnswer = false;
    EXPECT_EQ(backup.importBackup(), WorkspaceBackup::Outcome::cancelled);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"open: Import a backup", kConfirmShown}));

    // A file gone between the pick and the read: said so, no confirmation.
    dialogs.shown.clear();
    dialogs.openAnswer = folder.path() / "gone.json";
    EXPECT_EQ(backup.importBackup(), WorkspaceBackup::Outcome::failed);
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{"open: Import a backup",
                                        "warn: Import failed | The file \u201cgone.json\u201d couldn't be read, so "
                                        "nothing was imported."}));
    EXPECT_TRUE(boards.importedBytes.empty());
    EXPECT_TRUE(console.empty());
}

TEST_F(WorkspaceBackupTest, AFileThatIsNotABackupFailsAfterTheConfirmation) {
    dialogs.openAnswer = writeBackupFile("[1, 2, 3]");
    dialogs.confirmAnswer = true;
    boards.imported = std::nullopt;
    EXPECT_EQ(backup.importBackup(), WorkspaceBackup::Outcome::failed);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"open: Import a backup", kConfirmShown,
                                                       "warn: Import failed | That file isn't a recognizable "
                                                       "Tavik backup."}));
    EXPECT_TRUE(console.empty());
}

TEST_F(WorkspaceBackupTest, TheDateStampIsTheLocalDate) {
    {
        BackupTimeZone ahead("TST-13");
        clock.set(kSeventhOfMarch2025Noon - 24 * 3600);  // 6 March 12:00 UTC: already the 7th there
        EXPECT_EQ(backup.dateSlug(), "2025-03-07");
        clock.set(kSeventhOfMarch2025Noon - 1 * 3600);  // 7 March 11:00 UTC: the 8th there
        EXPECT_EQ(backup.dateSlug(), "2025-03-08");
    }
    {
        BackupTimeZone behind("TSB+11");
        clock.set(kSeventhOfMarch2025Noon - 7 * 3600);  // 7 March 05:00 UTC: still the 6th there
        EXPECT_EQ(backup.backupFileName(), "Tavik-backup-2025-03-06.json");
    }
}

// The program's documents: the backup's export and import go through the
// board store, and the write switch is the store's gate.
TEST_F(WorkspaceBackupTest, TheBoardStoreAnswersForTheShell) {
    tavik::test::TempHome home;
    tavik::ManualDelayScheduler scheduler;
    tavik::Preferences defaults("com.tavikapp.backup-test");
    tavik::BoardStore::Options options;
    options.folder = home.path() / "ws";
    options.legacyFolder = home.path() / "legacy";
    options.clock = &clock;
    options.scheduler = &scheduler;
    options.defaults = &defaults;
    fs::create_directories(options.folder);
    tavik::BoardStore store(options);
    tavik::BoardStoreDocuments documents(store);
    WorkspaceBackup program{documents, dialogs, clock, [](std::string_view) {}};

    store.addCanvas("Launch plan", std::string("c1"), true);
    dialogs.saveAnswer = folder.path() / "backup.json";
    ASSERT_EQ(program.exportBackup(), WorkspaceBackup::Outcome::completed);

    store.renameCanvas("c1", "Changed");
    store.addCanvas("Another", std::string("c2"), false);
    dialogs.openAnswer = folder.path() / "backup.json";
    ASSERT_EQ(program.importBackup(), WorkspaceBackup::Outcome::completed);
    ASSERT_EQ(store.canvases().size(), 1u);
    EXPECT_EQ(store.canvases()[0]->name, "Launch plan");
    EXPECT_TRUE(documents.dirty());

    EXPECT_FALSE(program.attemptWrite(false));
    EXPECT_FALSE(store.writeEnabled());
    EXPECT_FALSE(defaults.boolean(tavik::BoardStore::kWriteGateKey, true));
}
