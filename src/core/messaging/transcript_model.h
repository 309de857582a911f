#pragma once
// The state behind one open conversation pane: the newest page of the
// conversation, older pages on demand, and a live page that follows the
// database's change batches. Queries run on the model's own worker; answers
// are applied on the main thread only while the request's generation, the
// watched thread and the signed-in identity still match.
//
// Main thread only. A pane that is not the active conversation does not query
// on changes: it remembers that it is stale and reloads when it is active again.
#include "core/messaging/thread_art.h"
#include "core/messaging/transcript_query.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"
#include "core/util/serial_queue.h"
#include "core/util/subscription.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

class TranscriptModel {
public:
    using Identity = std::function<std::string()>;
    // Decodes pictures into the image cache ahead of display; run off the
    // main thread. The view side installs it; empty: no prewarming.
    using Prewarm = std::function<void(const std::vector<ThreadArt::Want>&)>;

    // `identity` answers who is signed in (the account's access identity
    // unless a test gives its own).
    explicit TranscriptModel(TavikDB& db, Identity identity = {},
                             const TranscriptTimes& times = TranscriptTimes::shared());
    ~TranscriptModel();
    TranscriptModel(const TranscriptModel&) = delete;
    TranscriptModel& operator=(const TranscriptModel&) = delete;

    static void installPrewarm(Prewarm prewarm);

    // Shows a conversation: starts a first-page load. Reloading the thread
    // already shown keeps its lines until the new page arrives.
    void load(const std::string& personId, const std::string& threadId);
    // Follows database changes for the conversation.
    void watch(const std::string& personId, const std::string& threadId);
    // Stops following changes and drops every answer in flight.
    void unwatch();
    void setActive(bool active);
    // Reads 200 more older messages.
    void loadOlder();

    // Published: each property tells its own listeners; `observe` hears once
    // after any of them changed.
    const Observed<std::vector<TranscriptItem>>& items() const { return items_; }
    const Observed<bool>& isLoading() const { return isLoading_; }
    const Observed<std::optional<std::string>>& lastOutboundId() const { return lastOutboundId_; }
    // Bumped when a page is applied with scrolling (first loads, refreshes).
    const Observed<std::int64_t>& stamp() const { return stamp_; }
    const Observed<int>& olderMessages() const { return olderMessages_; }
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;

    bool loadingOlder() const { return loadingOlder_; }
    bool active() const { return active_; }
    bool stale() const { return stale_; }
    int window() const { return window_; }
    std::uint64_t generation() const { return loadGen_; }
    const std::optional<std::string>& loadedThread() const { return loadedThread_; }
    bool watching() const { return watching_.has_value(); }
    // Whether work this model started has not come back to the main thread.
    bool busy() const { return inFlight_ > 0; }
    // Page queries run so far (first pages, older pages, refresh reloads).
    std::uint64_t pagesLoaded() const { return pagesLoaded_; }

    // Keys queued together beyond this turn into one full reload.
    static constexpr std::size_t kMaxPendingKeys = 4096;
    static constexpr int kPageSize = 200;
    static constexpr int kPrewarmItems = 20;

private:
    // Answers whether anything published changed.
    bool apply(const TranscriptQuery::Page& page, bool scroll);
    void enqueueRefresh(std::vector<std::string> threadKeys, std::vector<std::string> messageKeys);
    void drainRefresh();
    // Runs on the main thread with a background answer; false when it is stale.
    bool current(std::uint64_t gen, const std::string& thread, const std::string& identity) const;
    void startPrewarm(const std::vector<TranscriptItem>& items);
    void background(std::function<void()> work);
    void notifyChanged();

    TavikDB& db_;
    Identity identity_;
    const TranscriptTimes& times_;

    Observed<std::vector<TranscriptItem>> items_;
    Observed<bool> isLoading_{false};
    Observed<std::optional<std::string>> lastOutboundId_;
    Observed<std::int64_t> stamp_{0};
    Observed<int> olderMessages_{0};
    mutable Subscribers<> changed_;

    std::optional<std::string> loadedThread_;
    int window_ = kPageSize;
    bool loadingOlder_ = false;
    Subscription token_;
    std::optional<std::pair<std::string, std::string>> watching_;  // (person, thread)
    bool active_ = true;
    bool stale_ = false;
    std::uint64_t loadGen_ = 0;
    bool refreshRunning_ = false;
    std::set<std::string> pendingThreads_;
    std::set<std::string> pendingMessages_;
    bool refreshAll_ = false;
    int inFlight_ = 0;
    std::atomic<std::uint64_t> pagesLoaded_{0};

    PostGuard guard_;
    // Declared last: its destructor stops the worker before the rest goes.
    SerialQueue worker_{"tavik.transcript"};
};

}  // namespace tavik
