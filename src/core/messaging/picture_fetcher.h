#pragma once
// The fetch side of the picture store: files some view misses are gathered
// for 50 ms, then asked for two at a time ("/pictures/get"), one request after
// the other, on the queue "tavik.pictures". A path that does not come is asked
// for again 2, 10 and 30 s after each failed attempt; after the fourth it is
// given up and wants of it are ignored for 300 s. A reply entry is written
// only when it was asked for, its key is a store path in its own form, and it
// is strict base64 of 1 to 15,000,000 bytes; writes are atomic.
//
// `want` runs on any thread and never waits on the network; the gateway call
// and the writes run on the fetch queue; the received hook and the arrivals
// bump run on the main thread, and the next batch goes out after them.
#include "core/messaging/picture_sync.h"
#include "core/util/clock.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class PictureArrivals;

class PictureFetcher {
public:
    static constexpr std::array<double, 3> kRetryDelays = {2.0, 10.0, 30.0};
    static constexpr std::size_t kBatchSize = 2;
    static constexpr double kCoolDownSeconds = 300.0;
    static constexpr double kCoalesceSeconds = 0.05;

    using Call = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)>;
    using Post = std::function<void(std::function<void()>)>;

    struct Setup {
        const Clock* clock = nullptr;                      // the system clock when absent
        std::function<std::filesystem::path()> workspace;  // the workspace folder (default: this account's)
        Call call;                                         // default: the gateway as the signed-in account
        Post toMain;                                       // default: the main thread
        PictureArrivals* arrivals = nullptr;               // default: the program's signal
    };

    PictureFetcher();
    explicit PictureFetcher(Setup setup);
    ~PictureFetcher();
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;

    void want(const std::string& stored);
    bool fetchNow(const std::string& stored);
    void setReceivedHook(PictureSync::ReceivedHook hook);

    // The upload side saw `storePath` written here: it is no longer wanted.
    // Answers whether some view had asked for it.
    bool noteWrittenHere(const std::string& storePath);

    // What the fetch state holds, for tests.
    struct State {
        std::set<std::string> wanted, inflight;
        std::vector<std::string> queued;
        std::map<std::string, int> attempts;
        std::map<std::string, double> failedAt;
        bool flushScheduled = false;
        bool operator==(const State&) const = default;
    };
    State state() const;
    // Waits until the fetch queue has done the work that is due.
    void settle();

private:
    void flush();
    std::vector<std::string> writeReply(const std::vector<std::string>& batch, const nlohmann::json& reply);
    bool writeEntry(const std::string& storePath, const nlohmann::json& value);
    void retryLater(const std::string& storePath, double delay);

    const Clock& clock_;
    std::function<std::filesystem::path()> workspace_;
    Call call_;
    Post toMain_;
    PictureArrivals& arrivals_;
    mutable std::mutex lock_;
    State state_;
    PictureSync::ReceivedHook received_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SerialQueue queue_;  // last: stops before the rest goes
};

}  // namespace tavik
