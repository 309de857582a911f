#include "core/messaging/message_web_preview_store.h"

#include "core/messaging/loom_video_preview.h"
#include "core/messaging/message_web_url.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace tavik {

// One fetch in flight: the creator's answer and every caller that joined it.
struct MessageWebPreviewStore::Flight {
    std::string key;
    std::string url;
    Done creator;
    std::vector<Done> joined;
};

std::size_t MessageWebPreviewStore::KeyHash::operator()(std::string_view key) const {
    return std::hash<std::string_view>{}(key);
}

MessageWebPreviewStore::MessageWebPreviewStore(Options options)
    : clock_(options.clock ? options.clock : &Clock::system()),
      fetch_(options.fetch ? std::move(options.fetch) : Fetcher([](const std::string& url) { return fetch(url); })),
      runTask_(std::move(options.runTask)) {
    cache_.reserve(kCapacity + 1);
}

MessageWebPreviewStore::~MessageWebPreviewStore() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return inFlight_ == 0; });
}

MessageWebPreviewStore& MessageWebPreviewStore::shared() {
    // Left standing at exit: a fetch still running may finish into it.
    static auto* store = new MessageWebPreviewStore();
    return *store;
}

void MessageWebPreviewStore::setRunTask(RunTask runTask) {
    std::lock_guard lock(mutex_);
    runTask_ = std::move(runTask);
}

double MessageWebPreviewStore::now() const { return clock_->now(); }

std::size_t MessageWebPreviewStore::cachedCount() const {
    std::lock_guard lock(mutex_);
    return cache_.size();
}

void MessageWebPreviewStore::metadata(const std::string& url, const std::string& scope, Done done) {
    std::shared_ptr<Flight> flight;
    {
        std::unique_lock lock(mutex_);
        lookupKey_.assign(scope);
        lookupKey_ += '#';
        lookupKey_ += url;
        if (auto hit = cache_.find(std::string_view(lookupKey_));
            hit != cache_.end() && now() - hit->second.storedAt < kLifetime) {
            Preview value = hit->second.value;
            lock.unlock();
            if (done) done(value);
            return;
        }
        if (auto flying = running_.find(std::string_view(lookupKey_)); flying != running_.end()) {
            flying->second->joined.push_back(std::move(done));
            return;
        }
        flight = std::make_shared<Flight>(Flight{lookupKey_, url, std::move(done), {}});
        running_.emplace(flight->key, flight);
        if (active_ >= kSlots) {
            waiting_.push_back(flight);
            return;
        }
        ++active_;
    }
    start(flight);
}

void MessageWebPreviewStore::start(const std::shared_ptr<Flight>& flight) {
    auto work = [this, flight] {
        finish(flight, fetch_(flight->url));
        // Notified under the lock: the store cannot be gone before it is released.
        std::lock_guard lock(mutex_);
        --inFlight_;
        idle_.notify_all();
    };
    RunTask run;
    {
        std::lock_guard lock(mutex_);
        run = runTask_;
        ++inFlight_;
    }
    if (run)
        run(std::move(work));
    else
        std::thread(std::move(work)).detach();
}

void MessageWebPreviewStore::finish(const std::shared_ptr<Flight>& flight, MessageWebMetadata value) {
    auto fetched = std::make_shared<const MessageWebMetadata>(std::move(value));
    Preview answer = fetched;
    std::shared_ptr<Flight> next;
    {
        std::lock_guard lock(mutex_);
        // The slot passes straight to the oldest waiting fetch.
        if (!waiting_.empty()) {
            next = std::move(waiting_.front());
            waiting_.pop_front();
        } else {
            --active_;
        }
        running_.erase(flight->key);
        if (cache_.size() >= kCapacity) {
            auto oldest = std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
                return a.second.storedAt < b.second.storedAt;
            });
            cache_.erase(oldest);
        }
        if (fetched->shouldRetry) {
            // A failed refresh keeps showing the expired picture it had.
            auto stale = cache_.find(flight->key);
            if (stale != cache_.end() && stale->second.value->image) answer = stale->second.value;
        } else {
            cache_.insert_or_assign(flight->key, Entry{now(), fetched});
        }
    }
    if (next) start(next);
    if (flight->creator) flight->creator(answer);
    for (auto& joined : flight->joined)
        if (joined) joined(fetched);
}

MessageWebMetadata MessageWebPreviewStore::fetch(const std::string& url, const PublicPreviewRequest::Options& options) {
    const auto videoMeta = [&](const std::string& address) {
        auto meta = LoomVideoPreview::fetch(address, options);
        if (meta) return *meta;
        LinkPreviewMeta fallback;
        fallback.title = LoomVideoPreview::kFallbackTitle;
        return fallback;
    };

    const bool askedForVideo = LoomVideoPreview::endpoint(url).has_value();
    LinkPreviewMeta meta;
    if (askedForVideo) {
        meta = videoMeta(url);
    } else {
        auto page = PublicPreviewRequest::read(url, PublicPreviewRequest::kPageCap, false, false, options);
        if (!page) return MessageWebMetadata{{}, {}, nullptr, true};
        if (LoomVideoPreview::endpoint(page->finalUrl)) {
            meta = videoMeta(page->finalUrl);
        } else {
            // The page's declared character set is not consulted.
            std::string text;
            text.reserve(page->bytes.size());
            for (char32_t c : utf8::decode(page->bytes)) utf8::append(text, c);
            meta = MessageWebHooks::parsePage(text, page->finalUrl);
        }
    }

    MessageWebMetadata out;
    out.title = MessageWebMetadata::firstCharacters(meta.title, MessageWebMetadata::kTitleLimit);
    out.detail = MessageWebMetadata::firstCharacters(meta.description, MessageWebMetadata::kDetailLimit);
    out.shouldRetry = !meta.imageURL.empty() || askedForVideo;
    if (!MessageWebUrl::parse(meta.imageURL)) return out;

    auto picture = PublicPreviewRequest::read(meta.imageURL, PublicPreviewRequest::kImageCap, true, false, options);
    if (!picture) return out;
    auto thumbnail = MessageWebHooks::thumbnail(picture->bytes, MessageWebHooks::kThumbnailSide);
    if (!thumbnail) return out;
    out.image = std::move(thumbnail);
    out.shouldRetry = false;
    return out;
}

}  // namespace tavik
