#pragma once
// The Instagram event log on this machine: one long-poll loop copies the
// workspace's webhook events from the gateway ("/ig/pull") into `ig_events`
// under a cursor that only moves forward, the drain hands pending events to
// the readers and marks each with the reader's remark, a companion tick paces
// the other background work, and the repair passes re-open stored events at
// launch so the readers apply them anew.
//
// The loop runs on its own serial queue and the companion tick on another;
// every wait between passes is delayed work on the injected clock, so a test
// on a manual clock moves the loop by moving the clock. Pulls, drains and
// passes block their caller (never the main thread, except the launch's
// repair passes, which run before the window takes input).
#include "core/messaging/ig_readers.h"
#include "core/util/clock.h"
#include "core/util/locked.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class OSMirror;
class TavikDB;

class IGPull {
public:
    static constexpr const char* kCursorKey = "ig.pull.cursor";
    static constexpr const char* kHealthArea = "instagram";
    static constexpr int kPageSize = 200;
    static constexpr int kLongestWait = 25;
    static constexpr int kDrainBatch = 500;

    // A voice message whose audio is missing or unmeasured.
    struct VoiceRepair {
        std::string messageId;
        std::string url;
        std::string mediaPath;
        std::optional<std::string> localFile;  // the stored file, when it is on this machine
    };

    // The periodic work the companion tick drives besides the drain.
    struct Companions {
        std::function<void()> automationTick;         // null: not built yet (said once)
        std::function<void()> paymentsTick;           // null: not built yet (said once)
        std::function<void(std::stop_token)> aiTick;  // null: AISync::tick
        std::function<bool()> seesEverything;         // null: Actor::seesEverything
    };

    struct Options {
        TavikDB* db = nullptr;  // null: the workspace's store
        // The change-log mirror whose cursor the pull reports and whose tick,
        // push and live pull the companion tick runs; null: none.
        OSMirror* mirror = nullptr;
        std::optional<IGReaders> readers;  // none: the program's readers over `db`
        const Clock* clock = nullptr;      // null: the system clock
        Companions companions;
        // Takes the voice messages to fetch or measure; null: not built yet.
        std::function<void(std::vector<VoiceRepair>)> voiceRepair;
        // Whether the workspace's Instagram account is connected, as last
        // read (no request). Null: counts as connected and the status is
        // never read (the gateway's own answer decides).
        std::function<bool()> connected;
        // Reads the status afresh and answers whether it is connected; the
        // pass waits for it, giving up with false once `stop` is requested.
        // Null: `connected` again.
        std::function<bool(std::stop_token stop)> refreshStatus;
        // Told the name of each step of a repair pass as it completes (tests
        // stop a process there).
        std::function<void(std::string_view step)> repairStep;
    };

    // One pending event as the drain sees it.
    struct Pending {
        std::int64_t id = 0;
        std::string field;
        std::string igId;
        std::string senderId;
        bool outbound = false;
        std::shared_ptr<const nlohmann::json> payload;  // always an object
        std::optional<std::string> spam;
    };

    // The program's loop over the workspace store and the shared mirror.
    static IGPull& shared();

    explicit IGPull(Options options);
    // Ends the loop, a request in flight and a running tick.
    ~IGPull();
    IGPull(const IGPull&) = delete;
    IGPull& operator=(const IGPull&) = delete;

    // Gives the companion tick its automation step (the automation exchange
    // sits above this library, so the program hands it over before `start`);
    // takes effect from the next tick and waits for a running one.
    void setAutomationTick(std::function<void()> tick);

    // Starts the loop once; later calls do nothing. Returns at once.
    void start();
    // Ends the loop for good (the program is quitting).
    void stop();

    // One pull of at most `kPageSize` events; the rows newly stored, or none
    // when the pull failed or its reply was dropped.
    std::optional<int> pull(int wait);
    // The larger of the highest stored event id and the stored cursor.
    std::int64_t cursor();

    // Pending rows, oldest first.
    std::vector<Pending> pending(int limit);
    // Applies one batch of pending rows; the number of rows marked. One drain
    // runs at a time.
    int drain();

    // The launch's repair passes, in their order.
    void repair();
    void reclaimEchoes();
    void reclaimReactionsAndEdits();
    void reclaimVoiceAudio();
    void reclaimAttachments();

    // The time of the last reply that said whether the mirror is behind.
    double lastOSNewerAt() const { return lastOSNewerAt_.load(); }
    bool tickRunning() const { return tickRunning_.get(); }
    // Passes of the loop and companion ticks finished so far.
    int passes() const { return passes_.load(); }
    int ticks() const { return ticks_.load(); }

private:
    void pass();
    void schedulePass(double afterSeconds);
    void companionTick(double decidedAt);
    std::optional<std::int64_t> mirrorCursor();
    std::optional<std::string> dispatch(const Pending& row, std::string& tag);
    void step(std::string_view name);

    Options options_;
    TavikDB& db_;
    const Clock& clock_;
    IGReaders readers_;
    std::stop_source stopping_;
    std::mutex drainMutex_;
    std::atomic<bool> started_{false};
    Locked<bool> tickRunning_{false};
    std::atomic<double> lastOSNewerAt_{0};
    std::atomic<int> passes_{0};
    std::atomic<int> ticks_{0};
    bool cursorWarned_ = false;  // the loop's own
    double lastTickAt_ = 0;      // the loop's own
    double lastStatusAt_ = 0;    // the loop's own: when it last read the status
    SerialQueue tickQueue_;
    SerialQueue loopQueue_;
};

}  // namespace tavik
