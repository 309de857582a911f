#include "ui/design/picture_loader.h"

#include "ui/design/art_cache.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <cassert>
#include <deque>
#include <map>
#include <utility>

namespace tavik {
namespace {

struct LoaderRequest {
    std::string path;
    QSizeF box;
    std::string key;
    std::uint64_t generation;
};

struct LoaderSubscribers {
    std::uint64_t generation;
    std::map<PictureLoader::RequestId, PictureLoader::Callback> callbacks;
};

struct LoaderState {
    std::map<PictureLoader::RequestId, std::string> keyByID;
    std::map<std::string, LoaderSubscribers> waiting;
    std::deque<LoaderRequest> queue;
    bool scheduled = false;
    PictureLoader::RequestId nextID = 1;
    std::uint64_t nextGeneration = 1;
    std::function<void(const std::vector<std::string>&)> watch;
};

LoaderState& loader() {
    static LoaderState state;
    return state;
}

bool onLoaderThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void loaderFlush();

void scheduleLoaderFlush() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { loaderFlush(); }, Qt::QueuedConnection);
}

void deliverBatch(std::vector<std::pair<LoaderRequest, std::optional<ArtPicture>>> results) {
    auto& s = loader();
    for (auto& [request, picture] : results) {
        auto it = s.waiting.find(request.key);
        // Cancelled, and perhaps asked for again since: not this decode's callers.
        if (it == s.waiting.end() || it->second.generation != request.generation) continue;
        auto callbacks = std::move(it->second.callbacks);
        s.waiting.erase(it);
        for (const auto& [id, callback] : callbacks) s.keyByID.erase(id);
        for (const auto& [id, callback] : callbacks) callback(picture);
    }
    loaderFlush();
}

void loaderFlush() {
    auto& s = loader();
    if (s.queue.empty()) {
        s.scheduled = false;
        return;
    }
    std::vector<LoaderRequest> batch;
    while (!s.queue.empty() && batch.size() < PictureLoader::kBatchSize) {
        batch.push_back(std::move(s.queue.front()));
        s.queue.pop_front();
    }
    if (s.watch) {
        std::vector<std::string> keys;
        for (const auto& r : batch) keys.push_back(r.key);
        s.watch(keys);
    }
    QThreadPool::globalInstance()->start([batch = std::move(batch)] {
        std::vector<std::pair<LoaderRequest, std::optional<ArtPicture>>> results;
        for (const auto& request : batch) results.emplace_back(request, ArtCache::fitted(request.path, request.box));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [results = std::move(results)]() mutable { deliverBatch(std::move(results)); }, Qt::QueuedConnection);
    });
}

}  // namespace

PictureLoader::RequestId PictureLoader::request(const std::string& path, QSizeF box, Callback callback) {
    assert(onLoaderThread());
    auto& s = loader();
    const RequestId id = s.nextID++;
    const std::string key = ArtCache::loaderKey(path, box);
    s.keyByID[id] = key;
    if (auto it = s.waiting.find(key); it != s.waiting.end()) {
        it->second.callbacks[id] = std::move(callback);  // rides on the queued or running decode
        return id;
    }
    const std::uint64_t generation = s.nextGeneration++;
    s.waiting[key] = LoaderSubscribers{generation, {{id, std::move(callback)}}};
    s.queue.push_back(LoaderRequest{path, box, key, generation});
    if (!s.scheduled) {
        s.scheduled = true;
        scheduleLoaderFlush();
    }
    return id;
}

void PictureLoader::cancel(RequestId id) {
    assert(onLoaderThread());
    if (id == 0) return;
    auto& s = loader();
    auto found = s.keyByID.find(id);
    if (found == s.keyByID.end()) return;
    const std::string key = found->second;
    s.keyByID.erase(found);
    auto it = s.waiting.find(key);
    if (it == s.waiting.end()) return;
    it->second.callbacks.erase(id);
    if (!it->second.callbacks.empty()) return;
    s.waiting.erase(it);
    std::erase_if(s.queue, [&](const LoaderRequest& r) { return r.key == key; });
}

void PictureLoader::watchBatches(std::function<void(const std::vector<std::string>& keys)> watch) {
    loader().watch = std::move(watch);
}

}  // namespace tavik
