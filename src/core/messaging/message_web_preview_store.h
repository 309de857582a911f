#pragma once
// The previews of message links, shared by every card that shows an address:
// fetched from the public web through the guarded download, kept for ten
// minutes, one fetch per address and scope at a time, at most three fetches
// at once (the others wait their turn in arrival order).
//
// The scope keeps previews apart per signed-in account; the store gives it no
// other meaning. Provisional values (a page that could not be read, a picture
// that could not be had) are never kept, so the next request tries again.
#include "core/messaging/message_web_metadata.h"
#include "core/messaging/public_preview_request.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavik {

class Clock;

class MessageWebPreviewStore {
public:
    using Preview = std::shared_ptr<const MessageWebMetadata>;
    // Called once with the answer: at once on the caller's thread for a cached
    // value, else on the thread that ran the fetch.
    using Done = std::function<void(const Preview&)>;
    using Fetcher = std::function<MessageWebMetadata(const std::string& url)>;
    using RunTask = std::function<void(std::function<void()>)>;

    static constexpr std::size_t kSlots = 3;
    static constexpr std::size_t kCapacity = 96;
    static constexpr double kLifetime = 600;  // seconds

    struct Options {
        const Clock* clock = nullptr;  // the system clock when absent
        Fetcher fetch;                 // `fetch` below with the default download options when absent
        RunTask runTask;               // a thread of its own per fetch when absent
    };

    MessageWebPreviewStore() : MessageWebPreviewStore(Options()) {}
    explicit MessageWebPreviewStore(Options options);
    // Waits for the fetches under way to answer.
    ~MessageWebPreviewStore();
    MessageWebPreviewStore(const MessageWebPreviewStore&) = delete;
    MessageWebPreviewStore& operator=(const MessageWebPreviewStore&) = delete;

    // The process-wide store, created on first use and never discarded.
    static MessageWebPreviewStore& shared();
    // Where the shared store runs its fetches (the program's worker pool).
    void setRunTask(RunTask runTask);

    // The preview of `url` under `scope`. Never fails; an address that cannot
    // be read gives a provisional empty value.
    void metadata(const std::string& url, const std::string& scope, Done done);

    // One preview from the web: the page (or the video host's oEmbed reply),
    // then its picture. Blocks.
    static MessageWebMetadata fetch(const std::string& url, const PublicPreviewRequest::Options& options = {});

    std::size_t cachedCount() const;

private:
    struct Entry {
        double storedAt = 0;
        Preview value;
    };
    struct Flight;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };

    void start(const std::shared_ptr<Flight>& flight);
    void finish(const std::shared_ptr<Flight>& flight, MessageWebMetadata value);
    double now() const;

    const Clock* clock_;
    Fetcher fetch_;
    RunTask runTask_;

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t inFlight_ = 0;  // fetches started and not yet answered
    std::unordered_map<std::string, Entry, KeyHash, KeyEqual> cache_;
    std::unordered_map<std::string, std::shared_ptr<Flight>, KeyHash, KeyEqual> running_;
    std::size_t active_ = 0;
    std::deque<std::shared_ptr<Flight>> waiting_;
    std::string lookupKey_;  // reused so a cache hit builds its key without allocating
};

}  // namespace tavik
