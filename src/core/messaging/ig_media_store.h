#pragma once
// The connected Instagram account's recent posts and reels, as the post
// pickers show them: read from the gateway's "/ig/media", newest first, each
// with its thumbnail kept as "ig-media/<id>.jpg".
//
// A main-thread model: `load` and every property run and change on the main
// thread; the request and the thumbnail downloads run on the store's own
// queues and their results come back through `MainThread::post`. A reply
// that a newer request or an account change overtook is dropped, and so is
// a thumbnail fetched for an account that is no longer signed in.
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class SerialQueue;

struct IGMediaItem {
    std::string id;
    std::string kind;       // "REELS" marks a reel
    std::string mediaType;  // "CAROUSEL_ALBUM" marks a carousel
    std::optional<double> at;
    std::string caption;
    std::string thumbPath;  // "ig-media/<id>.jpg" when the file is here, else ""
    std::string permalink;
    std::optional<std::int64_t> likes;
    std::optional<std::int64_t> comments;

    bool operator==(const IGMediaItem&) const = default;

    bool isReel() const;
    bool isCarousel() const;
    bool isPost() const { return !isReel() && !isCarousel(); }
    // The caption's first line, at most 70 characters as the reader sees
    // them; "Reel", "Carousel" or "Post" without a caption.
    std::string label() const;
    // "3 hours ago", "in 2 days"; "" without a time.
    std::string ago(double now) const;

    // "2024-05-01T10:00:00+0000" (also "Z" or "+00:00"), without fractions.
    static std::optional<double> parseTime(const std::string& text);
};

class IGMediaStore {
public:
    static constexpr const char* kFailedText = "Couldn't check for new posts. Retrying automatically…";
    static constexpr double kAttemptGap = 5;
    static constexpr double kFreshFor = 15;
    static constexpr double kFollowEvery = 15;
    static constexpr int kRequestSeconds = 20;

    struct Options {
        const Clock* clock = nullptr;                    // null: the system clock
        std::optional<std::filesystem::path> workspace;  // none: the workspace's data folder
    };

    static IGMediaStore& shared();
    IGMediaStore();
    explicit IGMediaStore(Options options);
    ~IGMediaStore();
    IGMediaStore(const IGMediaStore&) = delete;
    IGMediaStore& operator=(const IGMediaStore&) = delete;

    Observed<std::vector<IGMediaItem>> items;
    Observed<bool> loading{false};
    Observed<bool> read{false};
    Observed<std::optional<std::string>> errorMessage;

    double lastAt() const { return lastAt_; }
    double lastAttempt() const { return lastAttempt_; }
    bool fetchingThumbnails() const { return thumbnails_ != nullptr; }

    // Starts a refresh when the rules allow: one request at a time, at least
    // 5 s between attempts, and unless `force` none within 15 s of a success.
    void load(bool force);

    // While the returned handle lives, calls `load(true)` every 15 s on the
    // store's clock whenever `active` says the program is in front.
    class Following {
    public:
        ~Following();
        Following(const Following&) = delete;
        Following& operator=(const Following&) = delete;

    private:
        friend class IGMediaStore;
        Following() = default;
        std::shared_ptr<std::atomic<bool>> alive_;
    };
    [[nodiscard]] std::unique_ptr<Following> followLatestPosts(std::function<bool()> active);

    // Waits until the follow timers, request and thumbnail work started so
    // far have run (their results may still wait in the main thread's queue).
    void settle();

private:
    struct ThumbJob {
        std::string id;
        std::string url;
    };
    void apply(const std::string& request, const std::string& token, std::optional<long> status,
               const std::string& body);
    void finish(const std::string& request);
    void startThumbnails(std::vector<ThumbJob> jobs, const std::string& token);
    void reset(const std::optional<std::string>& token);
    void followTick(std::shared_ptr<std::atomic<bool>> alive, std::shared_ptr<std::function<bool()>> active);
    std::filesystem::path workspace() const;

    Options options_;
    const Clock& clock_;
    double lastAt_ = 0;
    double lastAttempt_ = 0;
    std::optional<std::string> accountToken_;
    std::string requestId_;
    std::shared_ptr<bool> thumbnails_;   // the running thumbnail task's cancel mark
    std::atomic<bool> stopping_{false};  // thumbnails left at quit are skipped
    PostGuard guard_;
    std::unique_ptr<SerialQueue> requests_;
    std::unique_ptr<SerialQueue> thumbQueue_;
    std::unique_ptr<SerialQueue> timers_;
};

}  // namespace tavik
