#pragma once
// The application's delegate: when the application object is up it starts
// the program's services in one fixed order (the launch sequence), builds
// the main window with its views, ties the shell's callbacks to the services
// behind them, shows the window, and afterwards answers the application's
// lifecycle: closing, reopening, quitting and links handed over by a second
// start. Main thread only.
#include "core/shell/launch_sequence.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class AppActivity;
class Boot;
class BoardDocuments;
class BoardStore;
class DelayScheduler;
class InboxModel;
class InboxWatch;
class KeyMonitor;
class LaunchTuning;
class OSRoom;
class QtBackupDialogs;
class ReindexScheduler;
class RoomWarmup;
class SerialQueue;
class ShellModel;
class ShellOverlay;
class TavikWindow;
class WorkspaceBackup;

class AppDelegate : public QObject {
public:
    struct Environment {
        DelayScheduler& scheduler;
        Boot& boot;
        const LaunchTuning& tuning;
        AppActivity& activity;
        std::vector<std::string> arguments;
        // The process environment; tests pass their own.
        LaunchSequence::Environment variables;
        // Whether closing the window keeps the program running (a tray exists).
        bool keepRunningOnClose = false;
        // Ends the program (the application's quit).
        std::function<void()> quit;
    };

    explicit AppDelegate(Environment environment);
    ~AppDelegate() override;

    // The start-up sequence. Answers false when a test host stopped it.
    bool applicationDidFinishLaunching();
    const LaunchSequence& launch() const { return sequence_; }

    ShellModel& shellModel() { return *shellModel_; }
    TavikWindow* window() const { return window_; }
    ShellOverlay* overlay() const { return overlay_; }
    OSRoom* roomHost() const { return roomHost_; }

    // Brings the window back (second start, tray, reopen).
    void reopen();
    // Links a second start handed over (the socket message).
    void openLinks(const std::string& message);
    // Closes the top-most shell panel; false when nothing was open.
    bool escapePeel();
    void focusInboxSearch();
    // Writes pending work before the program ends.
    void applicationWillTerminate();

    // Delegate services.
    void scheduleReindex(double seconds);
    void refreshSettingsInfo();
    void refreshEngineStatus();
    void refreshMetrics();
    void applyPersistedFeel();

private:
    void attachSteps();
    void buildMainWindow();
    void installMainMenu();
    void wireShell();
    void openDatabase();
    void notYetBuilt(const std::string& what);

    Environment env_;
    LaunchSequence sequence_;
    std::unique_ptr<ShellModel> shellModel_;
    // The boards of the workspace, and the shell's view of them.
    std::unique_ptr<BoardStore> boards_;
    std::unique_ptr<BoardDocuments> store_;
    std::unique_ptr<QtBackupDialogs> dialogs_;
    std::unique_ptr<WorkspaceBackup> backup_;
    std::unique_ptr<ReindexScheduler> reindex_;
    std::unique_ptr<RoomWarmup> warmup_;
    // The Instagram engine's start-up passes and then its loop, in order.
    std::unique_ptr<SerialQueue> instagramStart_;
    std::unique_ptr<InboxModel> inbox_;
    Subscription mentionFeed_;
    QPointer<TavikWindow> window_;
    OSRoom* roomHost_ = nullptr;
    Subscription revealHoldWatch_;
    Subscription inboxChanges_;
    std::unique_ptr<InboxWatch> inboxWatch_;
    ShellOverlay* overlay_ = nullptr;
    KeyMonitor* keys_ = nullptr;
    std::vector<Subscription> watches_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    PostGuard guard_;
};

}  // namespace tavik
