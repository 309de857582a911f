#include "ui/design/art_cache.h"

#include "ui/design/art_cost_cache.h"

#include "core/util/clock.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace tavik {
namespace fs = std::filesystem;
namespace {

struct ArtState {
    ArtCostCache cache{ArtCache::kWholeCostLimit, ArtCache::kCountLimit};
    ArtCostCache fittedCache{ArtCache::kFittedCostLimit, ArtCache::kCountLimit};
    std::mutex lock;  // generation, sizes, fittedKeys, pause, and every store into the caches
    std::uint64_t generation = 0;
    std::map<std::string, QSize> sizes;
    std::map<std::string, std::set<std::string>> fittedKeys;
    double prewarmPausedUntil = 0;
    std::mutex decodeLock;  // one fitted decode at a time, process-wide
    std::mutex sourceLock;
    std::shared_ptr<const ArtCache::Source> source = std::make_shared<ArtCache::Source>();
    std::atomic<const Clock*> clock{nullptr};
    std::atomic<int> whole{0}, thumbnails{0}, kept{0}, images{0};
};

ArtState& art() {
    static ArtState state;
    return state;
}

std::shared_ptr<const ArtCache::Source> artSource() {
    auto& s = art();
    std::lock_guard guard(s.sourceLock);
    return s.source;
}

double artUptime() {
    const Clock* clock = art().clock.load();
    const auto now = clock ? clock->steady() : std::chrono::steady_clock::now();
    return std::chrono::duration<double>(now.time_since_epoch()).count();
}

long long artRound(double v) { return std::llround(v); }  // halves away from zero

std::optional<fs::path> artResolve(const std::string& path, std::string_view folder) {
    auto source = artSource();
    if (!source->resolve) return std::nullopt;
    return source->resolve(path, folder);
}

void artWant(const std::string& path) {
    auto source = artSource();
    if (source->want) source->want(path);
}

QString artFileName(const fs::path& file) { return QString::fromStdString(file.string()); }

std::optional<fs::file_time_type> artModified(const fs::path& file) {
    std::error_code ec;
    auto when = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return when;
}

std::optional<QImage> readKeptCopy(const fs::path& file, QSizeF box) {
    const fs::path keptAt = ArtCache::keptFile(file, box);
    if (keptAt.empty()) return std::nullopt;
    auto keptWhen = artModified(keptAt);
    auto sourceWhen = artModified(file);
    if (!keptWhen || !sourceWhen || *keptWhen < *sourceWhen) return std::nullopt;
    QImageReader reader(artFileName(keptAt), "jpeg");
    const QSize size = reader.size();
    if (size.width() > ArtCache::kLongestDecode || size.height() > ArtCache::kLongestDecode)
        reader.setScaledSize(size.scaled(ArtCache::kLongestDecode, ArtCache::kLongestDecode, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

void writeKeptCopy(const QImage& image, const fs::path& file, QSizeF box) {
    const fs::path keptAt = ArtCache::keptFile(file, box);
    if (keptAt.empty()) return;
    std::error_code ignored;
    fs::create_directories(keptAt.parent_path(), ignored);
    // Written beside, then moved over: a reader never sees half a file.
    const fs::path partial = keptAt.string() + ".partial";
    QImageWriter writer(artFileName(partial), "jpeg");
    writer.setQuality(95);
    if (!writer.write(image)) {
        fs::remove(partial, ignored);
        return;
    }
    fs::rename(partial, keptAt, ignored);
    if (ignored) fs::remove(partial, ignored);
}

std::optional<ArtPicture> decodeFitted(const std::string& path, QSizeF box) {
    auto file = artResolve(path, "ig-media");
    if (!file) {
        artWant(path);
        return std::nullopt;
    }
    QImageReader reader(artFileName(*file));
    reader.setAutoTransform(false);  // fitted pictures show the stored pixels as they lie
    const QSize pixels = reader.size();
    if (pixels.width() <= 0 || pixels.height() <= 0) return std::nullopt;
    const double s = 2.0 * std::max(box.width() / pixels.width(), box.height() / pixels.height());
    const int longest = std::max(pixels.width(), pixels.height());

    QImage bitmap;
    if (s >= 0.3333333333333333 && longest <= ArtCache::kLongestDecode) {
        bitmap = reader.read();
        if (bitmap.isNull()) return std::nullopt;
        ++art().whole;
    } else if (auto kept = readKeptCopy(*file, box)) {
        bitmap = std::move(*kept);
        ++art().kept;
    } else {
        const int most = static_cast<int>(
            std::min<double>(std::ceil(2.0 * s * longest), static_cast<double>(ArtCache::kLongestDecode)));
        reader.setScaledSize(pixels.scaled(std::max(most, 1), std::max(most, 1), Qt::KeepAspectRatio));
        bitmap = reader.read();
        if (bitmap.isNull()) return std::nullopt;
        ++art().thumbnails;
        // Off the main thread when it asked, at once on a worker.
        auto* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            QThreadPool::globalInstance()->start([bitmap, file = *file, box] { writeKeptCopy(bitmap, file, box); });
        } else {
            writeKeptCopy(bitmap, *file, box);
        }
    }
    return ArtPicture{std::move(bitmap), pixels};
}

void storeFitted(const ArtPicture& picture, const std::string& key, const std::string& path, std::uint64_t generation) {
    auto& s = art();
    std::lock_guard guard(s.lock);
    if (generation != s.generation) return;
    auto known = s.fittedKeys.find(path);
    if (s.fittedKeys.size() > ArtCache::kFittedPaths - 1 ||
        (known != s.fittedKeys.end() && known->second.size() >= ArtCache::kKeysPerPath)) {
        s.fittedCache.clear();
        s.fittedKeys.clear();
    }
    s.fittedCache.put(key, picture, picture.cost());
    s.fittedKeys[path].insert(key);
}

void rememberWhole(const ArtPicture& picture, const std::string& key, std::uint64_t generation) {
    auto& s = art();
    std::lock_guard guard(s.lock);
    if (generation != s.generation) return;
    s.cache.put(key, picture, picture.cost());
}

std::uint64_t artGeneration() {
    auto& s = art();
    std::lock_guard guard(s.lock);
    return s.generation;
}

std::optional<ArtPicture> decodeWithin(const fs::path& file, int maxPixels) {
    QImageReader reader(artFileName(file));
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    if (size.width() > maxPixels || size.height() > maxPixels)
        reader.setScaledSize(size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    QImage bitmap = reader.read();
    if (bitmap.isNull()) return std::nullopt;
    ++art().images;
    const QSize shown = bitmap.size();
    return ArtPicture{std::move(bitmap), shown};
}

}  // namespace

void ArtCache::install(Source source) {
    auto& s = art();
    std::lock_guard guard(s.sourceLock);
    s.source = std::make_shared<const Source>(std::move(source));
}

Subscription ArtCache::observeArrivals(std::function<void()> arrived) {
    auto source = artSource();
    if (!source->observeArrivals) return {};
    return source->observeArrivals(std::move(arrived));
}

std::string ArtCache::loaderKey(const std::string& path, QSizeF box) {
    return std::to_string(artRound(box.width())) + "x" + std::to_string(artRound(box.height())) + ":" + path;
}

std::string ArtCache::fittedKey(const std::string& path, QSizeF box) { return "fill:" + loaderKey(path, box); }

fs::path ArtCache::keptFile(const fs::path& file, QSizeF box) {
    auto source = artSource();
    const fs::path folder = source->keptFolder ? source->keptFolder() : fs::path();
    if (folder.empty()) return {};
    std::uint64_t hash = 5381;
    for (unsigned char byte : file.string()) hash = (hash * 33) ^ byte;
    std::string base36;
    do {
        base36.insert(base36.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[hash % 36]);
        hash /= 36;
    } while (hash);
    return folder / (base36 + "-" + std::to_string(artRound(box.width())) + "x" +
                     std::to_string(artRound(box.height())) + ".jpg");
}

std::optional<ArtPicture> ArtCache::cachedFitted(const std::string& path, QSizeF box) {
    if (path.empty()) return std::nullopt;
    return art().fittedCache.get(fittedKey(path, box));
}

std::optional<ArtPicture> ArtCache::fitted(const std::string& path, QSizeF box) {
    if (path.empty() || !(box.width() > 0) || !(box.height() > 0)) return std::nullopt;
    auto& s = art();
    const std::string key = fittedKey(path, box);
    if (auto hit = s.fittedCache.get(key)) return hit;
    std::lock_guard decoding(s.decodeLock);
    // Another thread may have finished the same picture meanwhile.
    if (auto hit = s.fittedCache.get(key)) return hit;
    const std::uint64_t generation = artGeneration();
    auto decoded = decodeFitted(path, box);
    if (decoded) storeFitted(*decoded, key, path, generation);
    return decoded;
}

void ArtCache::prewarm(const std::vector<std::pair<std::string, QSizeF>>& pictures) {
    auto& s = art();
    const std::uint64_t started = artGeneration();
    for (const auto& [path, box] : pictures) {
        if (path.empty()) continue;
        {
            std::lock_guard guard(s.lock);
            if (s.generation != started || artUptime() < s.prewarmPausedUntil) return;
        }
        fitted(path, box);
    }
}

std::optional<ArtPicture> ArtCache::image(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::uint64_t generation = artGeneration();
    if (auto hit = art().cache.get(path)) return hit;
    auto file = artResolve(path, "ig-media");
    if (!file) {
        artWant(path);
        return std::nullopt;
    }
    auto decoded = decodeWithin(*file, kLongestWhole);
    if (decoded) rememberWhole(*decoded, path, generation);
    return decoded;
}

std::optional<ArtPicture> ArtCache::avatar(const std::string& path, int maxPixels) {
    if (path.empty() || maxPixels <= 0) return std::nullopt;
    const std::string key = "avatar:" + path;
    const std::uint64_t generation = artGeneration();
    if (auto hit = art().cache.get(key)) return hit;
    auto file = artResolve(path, "avatars");
    if (!file) return std::nullopt;
    auto decoded = decodeWithin(*file, maxPixels);
    if (decoded) rememberWhole(*decoded, key, generation);
    return decoded;
}

std::optional<ArtPicture> ArtCache::cachedAvatar(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return art().cache.get("avatar:" + path);
}

std::optional<QSize> ArtCache::pixelSize(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto& s = art();
    {
        std::lock_guard guard(s.lock);
        if (auto it = s.sizes.find(path); it != s.sizes.end()) return it->second;
    }
    auto file = artResolve(path, "ig-media");
    if (!file) {
        artWant(path);
        return std::nullopt;
    }
    QImageReader reader(artFileName(*file));
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    std::lock_guard guard(s.lock);
    if (s.sizes.size() > kRememberedSizes - 1) s.sizes.clear();
    s.sizes[path] = size;
    return size;
}

void ArtCache::forget() {
    auto& s = art();
    {
        std::lock_guard guard(s.lock);
        ++s.generation;
        s.cache.clear();
        s.sizes.clear();
        s.fittedKeys.clear();
        s.fittedCache.clear();
    }
    auto source = artSource();
    if (source->forgetResolved) source->forgetResolved();
}

void ArtCache::forget(const std::string& path) {
    auto& s = art();
    std::lock_guard guard(s.lock);
    ++s.generation;
    s.cache.remove(path);
    s.cache.remove("avatar:" + path);
    s.sizes.erase(path);
    if (auto it = s.fittedKeys.find(path); it != s.fittedKeys.end()) {
        for (const auto& key : it->second) s.fittedCache.remove(key);
        s.fittedKeys.erase(it);
    }
}

void ArtCache::releaseForMemoryPressure() {
    {
        auto& s = art();
        std::lock_guard guard(s.lock);
        s.prewarmPausedUntil = artUptime() + kPrewarmPauseSeconds;
    }
    forget();
}

void ArtCache::useClock(const Clock* clock) { art().clock.store(clock); }

ArtCache::Counts ArtCache::counts() {
    auto& s = art();
    return Counts{s.whole.load(), s.thumbnails.load(), s.kept.load(), s.images.load()};
}

}  // namespace tavik
