#pragma once
// The server-side import of recent Instagram message history, as followed
// from here: the import's status as the service reports it ("/ig/history"),
// the call that reads or resumes it, and the main-thread model that polls it
// while the inbox is shown. No message moves through this code, and nothing
// of the import status is stored on this machine.
#include "core/messaging/instagram_link.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class DelayScheduler;

struct HistoryImportProgress {
    std::string status = "not_started";
    std::int64_t messages = 0;
    std::int64_t conversations = 0;
    std::int64_t limitedConversations = 0;
    double startedAt = 0;  // compared only, to recognise the same run
    double retryAt = 0;    // epoch milliseconds the service waits for Instagram until

    HistoryImportProgress() = default;
    // From the reply's "history" object; never fails: a field of the wrong
    // kind, a fraction or a negative count falls back to its default.
    explicit HistoryImportProgress(const nlohmann::json& history);

    bool operator==(const HistoryImportProgress&) const = default;

    bool running() const { return status == "queued" || status == "running"; }
    bool needsRetry() const { return status == "paused" || status == "failed"; }
    bool complete() const { return status == "completed"; }
    bool visible() const { return running() || needsRetry() || complete(); }

    std::string title() const;
    std::string detail(const Clock& clock = Clock::system()) const;
};

// The service calls of the setup screens.
struct SetupConnectionService {
    // Reads (resume false) or resumes (true) the import through the shared
    // Instagram link; the reply or the failure is handed on unchanged.
    static void history(bool resume, InstagramLink::ReplyHandler done);
};

class HistoryImportMonitor {
public:
    static constexpr double kPollSeconds = 3;
    static constexpr double kSlowPollSeconds = 15;
    static constexpr int kMaxMisses = 4;
    static constexpr const char* kUpdateErrorText =
        "Progress couldn’t update. Your imported messages are safe. We’ll check again.";
    static constexpr const char* kResumeErrorText =
        "The import couldn’t resume. Check your Instagram connection and try again.";

    // Asks for one reply object; `done` runs on the main thread with it, or
    // with a null body or an error when the request failed.
    using Load = std::function<void(InstagramLink::ReplyHandler done)>;

    // Polls wait on `scheduler` (null: the program's main-thread scheduler);
    // `clock` only words the detail text.
    explicit HistoryImportMonitor(DelayScheduler* scheduler = nullptr, const Clock* clock = nullptr);
    ~HistoryImportMonitor();
    HistoryImportMonitor(const HistoryImportMonitor&) = delete;
    HistoryImportMonitor& operator=(const HistoryImportMonitor&) = delete;

    Observed<std::optional<HistoryImportProgress>> progress;
    Observed<std::optional<std::string>> error;
    Observed<bool> resuming{false};
    Observed<bool> minimized{false};
    Observed<std::optional<double>> dismissedJob;

    // Starts a new watch (superseding any earlier one): resets the monitor
    // and polls with `load` until the import is complete, not started after
    // four tries, or the watch is stopped or superseded. Null `load`: the
    // shared link's GET "/ig/history".
    void watch(Load load = {});
    // Ends the running watch (the surface left the window); the state stays.
    void stop();
    // Asks the service to resume, one request at a time. Null `send`: the
    // shared link's POST "/ig/history".
    void resume(Load send = {});
    // Sends a complete import away for good, anything else into the bar.
    void dismiss();

    const Clock& clock() const { return clock_; }
    // Whether a watch is running (it polls or waits for a reply).
    bool watching() const { return watching_; }

private:
    struct Watch;
    bool live(const std::shared_ptr<Watch>& watch) const;
    void end(const std::shared_ptr<Watch>& watch);
    void poll(std::shared_ptr<Watch> watch);
    void handle(std::shared_ptr<Watch> watch, const InstagramLink::Reply& reply);
    void pause(std::shared_ptr<Watch> watch);
    DelayScheduler& scheduler() const;

    DelayScheduler* scheduler_;
    const Clock& clock_;
    std::int64_t generation_ = 0;
    bool watching_ = false;
    std::shared_ptr<Watch> current_;
    PostGuard guard_;
};

}  // namespace tavik
