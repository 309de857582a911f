#include "core/board/raster_cache.h"

#include "core/board/signposter.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace tavik {

std::optional<CardBitmap> CardBitmap::allocate(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (w > std::numeric_limits<std::size_t>::max() / 4 / h) return std::nullopt;
    const std::size_t rowBytes = w * 4;
    std::shared_ptr<std::uint8_t> pixels(new (std::nothrow) std::uint8_t[rowBytes * h](),
                                         std::default_delete<std::uint8_t[]>());
    if (!pixels) return std::nullopt;
    CardBitmap bitmap;
    bitmap.width_ = width;
    bitmap.height_ = height;
    bitmap.bytesPerRow_ = rowBytes;
    bitmap.pixels_ = std::move(pixels);
    return bitmap;
}

CardBitmap CardBitmap::adopt(int width, int height, std::size_t bytesPerRow, std::shared_ptr<void> owner,
                             std::uint8_t* pixels) {
    CardBitmap bitmap;
    if (width <= 0 || height <= 0 || !owner || !pixels || bytesPerRow < static_cast<std::size_t>(width) * 4)
        return bitmap;
    bitmap.width_ = width;
    bitmap.height_ = height;
    bitmap.bytesPerRow_ = bytesPerRow;
    // Shares the owner's life; the pointer is into its memory.
    bitmap.pixels_ = std::shared_ptr<std::uint8_t>(std::move(owner), pixels);
    return bitmap;
}

std::uint32_t CardBitmap::pixel(int x, int y) const {
    if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::uint32_t word;
    std::memcpy(&word, pixels_.get() + static_cast<std::size_t>(y) * bytesPerRow_ + static_cast<std::size_t>(x) * 4,
                sizeof word);
    return word;
}

namespace {

struct Entry {
    CardBitmap image;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
};

struct Pending {
    std::uint64_t token = 0;
    RasterRequest render;
    std::int64_t generation = 0;
    std::function<bool(std::int64_t)> isCurrent;
    std::function<void(const CardBitmap&)> ready;
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

struct RasterCache::State : std::enable_shared_from_this<State> {
    explicit State(CardPainter p) : painter(std::move(p)) {}

    const CardPainter painter;
    SerialQueue queue{"tavik.raster"};

    mutable std::mutex lock;
    bool closed = false;  // the owner has gone: no step does anything more
    bool glassMode = false;
    std::map<std::string, Entry> cache;
    std::size_t totalBytes = 0;
    std::uint64_t useTick = 0;
    std::uint64_t nextToken = 1;
    std::map<std::string, std::uint64_t> inflight;
    std::map<std::string, Pending> pending;
    std::deque<std::string> order;
    bool working = false;

    // Schedules one step of the render chain. Steps hold the state weakly.
    void renderNext() {
        queue.async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->step();
        });
    }

    void step() {
        std::string key;
        Pending job;
        {
            std::lock_guard guard(lock);
            if (closed) return;
            if (order.empty()) {
                working = false;
                return;
            }
            key = std::move(order.front());
            order.pop_front();
            auto it = pending.find(key);
            if (it == pending.end()) {
                // Invalidated before it started.
                renderNext();
                return;
            }
            job = std::move(it->second);
            pending.erase(it);
        }

        std::optional<CardBitmap> image;
        {
            auto interval = Signposter::scene().interval("card.raster");
            try {
                image = painter(job.render);
            } catch (...) {
                // A painter that fails paints nothing; the chain goes on.
                image.reset();
            }
        }
        if (image && image->isNull()) image.reset();

        {
            std::lock_guard guard(lock);
            if (closed) return;
            auto owner = inflight.find(key);
            if (image && owner != inflight.end() && owner->second == job.token) store(key, *image);
        }

        MainThread::post(
            [weak = weak_from_this(), key = std::move(key), job = std::move(job), image = std::move(image)]() mutable {
                auto self = weak.lock();
                if (!self) return;
                bool deliver = false;
                {
                    std::lock_guard guard(self->lock);
                    if (self->closed) return;
                    auto owner = self->inflight.find(key);
                    if (owner != self->inflight.end() && owner->second == job.token) {
                        self->inflight.erase(owner);
                        deliver = image.has_value();
                    }
                }
                if (deliver && job.isCurrent && job.isCurrent(job.generation) && job.ready) job.ready(*image);
                self->renderNext();
            });
    }

    // Under the lock.
    void store(const std::string& key, const CardBitmap& image) {
        const std::size_t bytes = image.bytes();
        if (auto old = cache.find(key); old != cache.end()) {
            totalBytes -= old->second.bytes;
            cache.erase(old);
        }
        cache[key] = Entry{image, bytes, ++useTick};
        totalBytes += bytes;
        evictIfNeeded();
    }

    // Under the lock. Least recently used first; the face just stored is the
    // most recent, so it goes last.
    void evictIfNeeded() {
        if (totalBytes <= kByteBudget) return;
        std::vector<std::map<std::string, Entry>::iterator> byUse;
        byUse.reserve(cache.size());
        for (auto it = cache.begin(); it != cache.end(); ++it) byUse.push_back(it);
        std::stable_sort(byUse.begin(), byUse.end(),
                         [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
        for (auto it : byUse) {
            if (totalBytes <= kByteBudget) break;
            totalBytes -= it->second.bytes;
            cache.erase(it);
        }
    }
};

RasterCache::RasterCache(CardPainter painter) : state_(std::make_shared<State>(std::move(painter))) {}

RasterCache::~RasterCache() {
    {
        std::lock_guard guard(state_->lock);
        state_->closed = true;
        state_->order.clear();
        state_->pending.clear();
    }
    // Waits for a render running now, so nothing it paints with outlives us.
    state_->queue.stop();
}

double RasterCache::bucket(double forScale) {
    if (forScale < 0.3) return 0.5;
    if (forScale < 1.5) return 1;
    if (forScale < 2.5) return 2;
    return 4;
}

std::string RasterCache::key(std::string_view scope, std::string_view cardId, double bucket, bool lifted, bool glass) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, bucket);
    std::string number(digits, written.ptr);
    if (number.find_first_of(".eEn") == std::string::npos) number += ".0";
    std::string key;
    key.reserve(scope.size() + cardId.size() + number.size() + 8);
    key.append(scope).append("/").append(cardId).append("@").append(number);
    if (lifted) key += "@L";
    if (glass) key += "@G";
    return key;
}

bool RasterCache::glassMode() const {
    std::lock_guard guard(state_->lock);
    return state_->glassMode;
}

void RasterCache::setGlassMode(bool on) {
    std::lock_guard guard(state_->lock);
    state_->glassMode = on;
}

std::optional<CardBitmap> RasterCache::cached(const Node& node, std::string_view scope, double bucket, bool lifted) {
    auto& st = *state_;
    std::lock_guard guard(st.lock);
    auto it = st.cache.find(key(scope, node.id, bucket, lifted, st.glassMode));
    if (it == st.cache.end()) return std::nullopt;
    it->second.lastUse = ++st.useTick;
    return it->second.image;
}

void RasterCache::request(const Node& node, std::string_view scope, double bucket, double rasterScale,
                          std::int64_t generation, bool lifted, std::function<bool(std::int64_t)> isCurrent,
                          std::function<void(const CardBitmap&)> ready) {
    auto& st = *state_;
    bool wasWorking;
    {
        std::lock_guard guard(st.lock);
        const std::string k = key(scope, node.id, bucket, lifted, st.glassMode);
        if (st.cache.count(k) || st.inflight.count(k)) return;
        const std::uint64_t token = st.nextToken++;
        st.inflight[k] = token;
        st.pending[k] = Pending{token, RasterRequest{node, rasterScale, lifted, st.glassMode}, generation,
                                std::move(isCurrent), std::move(ready)};
        st.order.push_back(k);
        wasWorking = st.working;
        st.working = true;
    }
    if (!wasWorking) st.renderNext();
}

void RasterCache::invalidate(std::string_view cardId, std::string_view scope, double /*bucket*/) {
    auto& st = *state_;
    std::string prefix;
    prefix.append(scope).append("/").append(cardId).append("@");
    std::lock_guard guard(st.lock);
    for (auto it = st.cache.begin(); it != st.cache.end();) {
        if (startsWith(it->first, prefix)) {
            st.totalBytes -= it->second.bytes;
            it = st.cache.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(st.inflight, [&](const auto& item) { return startsWith(item.first, prefix); });
    std::erase_if(st.pending, [&](const auto& item) { return startsWith(item.first, prefix); });
    std::erase_if(st.order, [&](const std::string& k) { return startsWith(k, prefix); });
}

std::size_t RasterCache::totalBytes() const {
    std::lock_guard guard(state_->lock);
    return state_->totalBytes;
}

std::size_t RasterCache::count() const {
    std::lock_guard guard(state_->lock);
    return state_->cache.size();
}

}  // namespace tavik
