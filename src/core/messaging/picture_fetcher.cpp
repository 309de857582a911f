#include "core/messaging/picture_fetcher.h"
#include "core/util/base64.h"

#include "core/gateway/tavik_sync.h"
#include "core/messaging/picture_arrivals.h"
#include "core/platform/atomic_file.h"
#include "core/store/data_store.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <exception>

namespace tavik {
namespace fs = std::filesystem;
namespace {

std::chrono::milliseconds pictureDelay(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

}  // namespace

PictureFetcher::PictureFetcher() : PictureFetcher(Setup{}) {}

PictureFetcher::PictureFetcher(Setup setup)
    : clock_(setup.clock ? *setup.clock : Clock::system()),
      workspace_(setup.workspace ? std::move(setup.workspace) : [] { return DataStore::nativeDir(); }),
      call_(setup.call ? std::move(setup.call)
                       : [](const std::string& path,
                            const nlohmann::json& body) { return TavikSync::callGateway(path, body, false); }),
      toMain_(setup.toMain ? std::move(setup.toMain)
                           : [](std::function<void()> work) { MainThread::post(std::move(work)); }),
      arrivals_(setup.arrivals ? *setup.arrivals : PictureArrivals::shared()),
      queue_("tavik.pictures", clock_) {}

PictureFetcher::~PictureFetcher() {
    *alive_ = false;
    queue_.stop();
}

void PictureFetcher::setReceivedHook(PictureSync::ReceivedHook hook) {
    std::lock_guard guard(lock_);
    received_ = std::move(hook);
}

void PictureFetcher::want(const std::string& stored) {
    const auto path = PictureSync::serverPath(stored);
    if (!path) return;
    std::error_code ec;
    if (fs::exists(workspace_() / *path, ec)) return;

    bool startChain = false;
    {
        std::lock_guard guard(lock_);
        state_.wanted.insert(*path);
        if (auto failed = state_.failedAt.find(*path); failed != state_.failedAt.end()) {
            if (clock_.now() - failed->second < kCoolDownSeconds) return;
            state_.failedAt.erase(failed);
            state_.attempts.erase(*path);
        }
        if (state_.inflight.count(*path)) return;
        state_.inflight.insert(*path);
        state_.queued.push_back(*path);
        startChain = !std::exchange(state_.flushScheduled, true);
    }
    // Everything wanted within the coalescing delay goes in the first batches.
    if (startChain) queue_.asyncAfter(pictureDelay(kCoalesceSeconds), [this] { flush(); });
}

bool PictureFetcher::noteWrittenHere(const std::string& storePath) {
    std::lock_guard guard(lock_);
    return state_.wanted.erase(storePath) > 0;
}

void PictureFetcher::flush() {
    std::vector<std::string> batch;
    {
        std::lock_guard guard(lock_);
        if (state_.queued.empty()) {
            state_.flushScheduled = false;
            return;
        }
        const auto take = std::min(kBatchSize, state_.queued.size());
        batch.assign(state_.queued.begin(), state_.queued.begin() + static_cast<std::ptrdiff_t>(take));
        state_.queued.erase(state_.queued.begin(), state_.queued.begin() + static_cast<std::ptrdiff_t>(take));
    }

    nlohmann::json reply = nlohmann::json::object();
    try {
        reply = call_("/pictures/get", nlohmann::json{{"paths", batch}});
    } catch (const std::exception&) {
        // A failed call brings nothing: every path takes its retry step.
    }
    const auto received = writeReply(batch, reply);

    std::vector<std::pair<std::string, double>> retries;
    {
        std::lock_guard guard(lock_);
        for (const auto& path : batch) {
            state_.inflight.erase(path);
            if (std::find(received.begin(), received.end(), path) != received.end()) {
                state_.wanted.erase(path);
                state_.attempts.erase(path);
                state_.failedAt.erase(path);
                continue;
            }
            auto found = state_.attempts.find(path);
            const int tries = found == state_.attempts.end() ? 0 : found->second;
            if (tries >= static_cast<int>(kRetryDelays.size())) {
                state_.failedAt[path] = clock_.now();
                continue;
            }
            state_.attempts[path] = tries + 1;
            state_.inflight.insert(path);
            retries.emplace_back(path, kRetryDelays[static_cast<std::size_t>(tries)]);
        }
    }
    for (const auto& [path, delay] : retries) retryLater(path, delay);

    if (received.empty()) {
        queue_.async([this] { flush(); });
        return;
    }
    toMain_([this, alive = std::weak_ptr<bool>(alive_), received] {
        auto still = alive.lock();
        if (!still || !*still) return;
        PictureSync::ReceivedHook hook;
        {
            std::lock_guard guard(lock_);
            hook = received_;
        }
        if (hook)
            for (const auto& path : received) hook(path);
        arrivals_.bump();
        queue_.async([this] { flush(); });
    });
}

void PictureFetcher::retryLater(const std::string& storePath, double delay) {
    queue_.asyncAfter(pictureDelay(delay), [this, storePath] {
        {
            std::lock_guard guard(lock_);
            state_.inflight.erase(storePath);
        }
        want(storePath);
    });
}

std::vector<std::string> PictureFetcher::writeReply(const std::vector<std::string>& batch,
                                                    const nlohmann::json& reply) {
    std::vector<std::string> received;
    if (!reply.is_object()) return received;
    auto pictures = reply.find("pictures");
    if (pictures == reply.end() || !pictures->is_object()) return received;
    for (const auto& [key, value] : pictures->items()) {
        // Only what this batch asked for, under its own store path.
        if (std::find(batch.begin(), batch.end(), key) == batch.end()) continue;
        if (PictureSync::serverPath(key) != key) continue;
        if (std::find(received.begin(), received.end(), key) != received.end()) continue;
        if (writeEntry(key, value)) received.push_back(key);
    }
    return received;
}

bool PictureFetcher::writeEntry(const std::string& storePath, const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > PictureSync::kLargestBase64) return false;
    const auto bytes = base64Decode(text);
    if (!bytes || bytes->empty() || bytes->size() > PictureSync::kLargestFile) return false;
    const fs::path file = workspace_() / storePath;
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);  // a real failure shows in the write
    return writeFileAtomically(file, *bytes).empty();
}

bool PictureFetcher::fetchNow(const std::string& stored) {
    const auto path = PictureSync::serverPath(stored);
    if (!path) return false;
    std::error_code ec;
    if (fs::exists(workspace_() / *path, ec)) return true;
    nlohmann::json reply;
    try {
        reply = call_("/pictures/get", nlohmann::json{{"paths", nlohmann::json::array({*path})}});
    } catch (const std::exception&) {
        return false;
    }
    if (!reply.is_object()) return false;
    auto pictures = reply.find("pictures");
    if (pictures == reply.end() || !pictures->is_object()) return false;
    auto entry = pictures->find(*path);
    if (entry == pictures->end() || !writeEntry(*path, *entry)) return false;
    toMain_([this, alive = std::weak_ptr<bool>(alive_), storePath = *path] {
        auto still = alive.lock();
        if (!still || !*still) return;
        PictureSync::ReceivedHook hook;
        {
            std::lock_guard guard(lock_);
            hook = received_;
        }
        if (hook) hook(storePath);
    });
    return true;
}

PictureFetcher::State PictureFetcher::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

void PictureFetcher::settle() {
    queue_.sync([] {});
}

}  // namespace tavik
