#pragma once
// Asks the gateway for a fresh read of one lead's conversation. One engine
// serves the process; views follow `running` (the leads whose read is out)
// and `lastError` (the latest failure, whichever lead it was for, until the
// next read starts).
//
// A read that lands after another account signed in, after the lead turned
// private, or after it was cancelled is dropped without a word. A good read
// pulls the change mirror once, so the service's stored row reaches the local
// table, and has the live inbox reload before it is handed back.
//
// Main thread only; the request and the mirror pull run through `runTask`.
#include "core/leads/chat_summary.h"
#include "core/leads/lead_env.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tavik {

class SummaryEngine {
public:
    static constexpr const char* kPath = "/ai/summary";
    static constexpr const char* kUnreachableText = "Could not reach Tavik. Try the read again.";
    static constexpr const char* kUnfinishedText = "Tavik could not finish this read.";

    using RunTask = std::function<void(std::function<void()>)>;

    struct Env {
        // Runs blocking work (the request, the mirror pull) off the main
        // thread; null: a thread of its own.
        RunTask runTask;
        // One live pull of the change mirror; blocks. Null: the workspace's.
        std::function<void()> pullMirror;
        // A full reload of the live inbox, on the main thread. Null: the live
        // inbox model's, when one exists.
        std::function<void()> reloadInbox;
        // Where privacy is read; none: the workspace's.
        std::optional<LeadEnv> leads;
    };

    // The process's engine, on the workspace's store and mirror.
    static SummaryEngine& shared();

    explicit SummaryEngine(Env env = {});
    // Reads still out are cancelled; their `done` never runs.
    ~SummaryEngine();
    SummaryEngine(const SummaryEngine&) = delete;
    SummaryEngine& operator=(const SummaryEngine&) = delete;

    // Where the blocking work runs from now on (the program hands in its
    // pool, which it drains as it ends, so no request outlives the store).
    void setRunTask(RunTask runTask);

    // Asks for a fresh read; `done` runs once, on the main thread, with the
    // read or none. Refused at once (none, nothing sent, state untouched) for
    // an empty id, a lead whose read is already out, or a private lead. The
    // stage and tags are accepted for the callers' sake and not sent.
    void generate(const std::string& person, const std::string& stage, const std::vector<std::string>& tags,
                  std::function<void(std::optional<ChatSummary>)> done);
    // Stops the lead's read: its answer is dropped and `done` gets none.
    void cancel(const std::string& person);

    bool isRunning(const std::string& person) const;
    const std::set<std::string>& running() const;
    const std::optional<std::string>& lastError() const;
    // `running` or `lastError` changed.
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;

private:
    struct Run;
    void land(const std::shared_ptr<Run>& run, std::optional<ChatSummary> read, std::optional<std::string> error);
    void finish(const std::string& person, std::optional<ChatSummary> read);
    void setError(std::optional<std::string> error);
    LeadEnv leads() const;

    Env env_;
    std::set<std::string> running_;
    std::optional<std::string> lastError_;
    std::map<std::string, std::shared_ptr<Run>> runs_;
    mutable Subscribers<> changed_;
    PostGuard alive_;
};

}  // namespace tavik
