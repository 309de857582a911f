#pragma once
// The upload side of the picture store: files written here go to the store
// one at a time ("/pictures/put"), in order of first submission. A path
// submitted again under the same account while it waits joins the waiting
// upload; once its upload has started, a new submission queues a new one. An
// upload whose turn comes after the signed-in account or team changed is
// dropped (its waiters get false).
//
// Once per launch the backfill asks the store which local media files it
// holds ("/pictures/have", 400 paths a request) and uploads the rest, 150 ms
// apart. Nothing here is shown or logged; the next launch's backfill offers
// whatever failed again.
#include <nlohmann/json_fwd.hpp>

#include "core/util/serial_queue.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace tavik {

class PictureUploads {
public:
    static constexpr std::size_t kHaveChunk = 400;
    static constexpr double kBackfillPauseSeconds = 0.15;

    using Call = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)>;

    struct Setup {
        Call call;                                         // default: the gateway as the signed-in account
        std::function<std::filesystem::path()> workspace;  // default: this account's workspace folder
        std::function<std::string()> identity;             // default: the signed-in access identity
        std::function<void(double seconds)> pause;         // default: waits, cut short when this object goes
    };

    PictureUploads();
    explicit PictureUploads(Setup setup);
    ~PictureUploads();
    PictureUploads(const PictureUploads&) = delete;
    PictureUploads& operator=(const PictureUploads&) = delete;

    // Queues `storePath` under `identity`; the future gives whether its
    // upload call succeeded.
    std::shared_future<bool> submit(const std::string& storePath, const std::string& identity);
    // Reads the current identity off the caller's thread, then submits.
    void submitSoon(const std::string& storePath);

    // Uploads the local media files the store lacks; answers how many went.
    int backfill();
    // Runs `backfill` once, `seconds` from now, in the background.
    void backfillLater(double seconds);

private:
    struct Pending {
        std::string path;
        std::string identity;
        std::promise<bool> promise;
        std::shared_future<bool> outcome;
    };

    void drain();
    bool performUpload(const std::string& storePath);
    void waitFor(double seconds);

    Call call_;
    std::function<std::filesystem::path()> workspace_;
    std::function<std::string()> identity_;
    std::function<void(double)> pause_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Pending>> pending_;
    bool running_ = false;
    bool stopping_ = false;

    // Last: they stop before the state above goes.
    SerialQueue backfillQueue_{"tavik.pictures.backfill"};
    SerialQueue submitQueue_{"tavik.pictures.submit"};
    SerialQueue drainQueue_{"tavik.pictures.uploads"};
};

}  // namespace tavik
