#include "ui/design/art_cache.h"
#include "ui/design/picture_loader.h"
#include "ui/design/picture_slot.h"

#include "core/util/clock.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace tavik {
namespace {
namespace fs = std::filesystem;

// A picture with something on it, saved as a JPEG.
void writeTestJpeg(const fs::path& file, int w, int h) {
    fs::create_directories(file.parent_path());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QPainter(&image).fillRect(0, 0, w / 2, h / 2, QColor(230, 120, 40));
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 85));
}

// Runs the main thread's events until `done` holds (decodes run on workers).
bool pumpUntil(const std::function<bool()>& done) {
    return test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return done();
        },
        std::chrono::seconds(20));
}

// The messaging room's part played by a folder: stored paths are relative to
// it, missing ones are recorded as wanted.
class ArtCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArtCache::Source source;
        source.resolve = [this](const std::string& stored, std::string_view) -> std::optional<fs::path> {
            if (onResolve_) onResolve_(stored);
            const fs::path file = dir_.path() / stored;
            if (!fs::exists(file)) return std::nullopt;
            return file;
        };
        source.want = [this](const std::string& stored) {
            std::lock_guard guard(mutex_);
            wanted_.push_back(stored);
        };
        source.keptFolder = [this] { return dir_.path() / "ig-media" / ".fit"; };
        ArtCache::install(source);
        ArtCache::forget();
    }
    void TearDown() override {
        PictureLoader::watchBatches(nullptr);
        ArtCache::useClock(nullptr);
        ArtCache::forget();
        ArtCache::install({});
    }
    std::string picture(const std::string& name, int w, int h) {
        writeTestJpeg(dir_.path() / "ig-media" / name, w, h);
        return "ig-media/" + name;
    }

    test::TempDir dir_;
    std::function<void(const std::string&)> onResolve_;
    std::mutex mutex_;
    std::vector<std::string> wanted_;
};

TEST_F(ArtCacheTest, LoaderSharesOneDecodePerKeyAndDecodesInBatchesOfFour) {
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i) paths.push_back(picture("p" + std::to_string(i) + ".jpg", 240, 180));
    std::vector<std::size_t> batches;
    PictureLoader::watchBatches([&](const std::vector<std::string>& keys) { batches.push_back(keys.size()); });
    const auto before = ArtCache::counts();

    int delivered = 0;
    std::optional<ArtPicture> first, second;
    PictureLoader::request(paths[0], QSizeF(110.4, 62), [&](std::optional<ArtPicture> p) {
        first = std::move(p);
        ++delivered;
    });
    PictureLoader::request(paths[0], QSizeF(110.0, 62), [&](std::optional<ArtPicture> p) {
        second = std::move(p);
        ++delivered;
    });
    for (int i = 1; i < 9; ++i)
        PictureLoader::request(paths[i], QSizeF(110, 62), [&](std::optional<ArtPicture> p) {
            EXPECT_TRUE(p);
            ++delivered;
        });
    bool cancelledRan = false;
    const auto cancelled = PictureLoader::request(picture("never.jpg", 50, 50), QSizeF(10, 10),
                                                  [&](std::optional<ArtPicture>) { cancelledRan = true; });
    PictureLoader::cancel(cancelled);

    ASSERT_TRUE(pumpUntil([&] { return delivered == 10; }));
    EXPECT_EQ(batches, (std::vector<std::size_t>{4, 4, 1}));
    EXPECT_EQ(ArtCache::counts().whole - before.whole, 9);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bitmap.cacheKey(), second->bitmap.cacheKey());
    EXPECT_EQ(first->size, QSize(240, 180));
    EXPECT_FALSE(cancelledRan);
    // Served from the cache now, without a decode.
    EXPECT_TRUE(ArtCache::cachedFitted(paths[0], QSizeF(110, 62)));

    bool emptyAnswered = false;
    PictureLoader::request("", QSizeF(10, 10), [&](std::optional<ArtPicture> p) { emptyAnswered = !p; });
    ASSERT_TRUE(pumpUntil([&] { return emptyAnswered; }));
}

TEST_F(ArtCacheTest, ALargePictureShownSmallIsReadAsAThumbnailAndKeptOnDisk) {
    const std::string big = picture("big.jpg", 5000, 3000);
    const fs::path file = dir_.path() / big;
    const QSizeF box(110, 62);
    const auto before = ArtCache::counts();
    // From a worker, as the loader does: the kept copy is written at once.
    auto made = std::async(std::launch::async, [&] { return ArtCache::fitted(big, box); }).get();
    ASSERT_TRUE(made);
    EXPECT_LE(std::max(made->bitmap.width(), made->bitmap.height()), 440);
    EXPECT_EQ(made->size, QSize(5000, 3000));
    EXPECT_EQ(ArtCache::counts().thumbnails - before.thumbnails, 1);
    const fs::path kept = ArtCache::keptFile(file, box);
    EXPECT_EQ(kept.parent_path(), dir_.path() / "ig-media" / ".fit");
    EXPECT_TRUE(kept.filename().string().ends_with("-110x62.jpg"));
    ASSERT_TRUE(fs::exists(kept));

    ArtCache::forget();
    auto again = std::async(std::launch::async, [&] { return ArtCache::fitted(big, box); }).get();
    ASSERT_TRUE(again);
    EXPECT_EQ(ArtCache::counts().kept - before.kept, 1);
    EXPECT_EQ(ArtCache::counts().thumbnails - before.thumbnails, 1);

    // A source newer than its kept copy is read afresh.
    ArtCache::forget();
    fs::last_write_time(file, fs::last_write_time(kept) + std::chrono::seconds(5));
    std::async(std::launch::async, [&] { return ArtCache::fitted(big, box); }).get();
    EXPECT_EQ(ArtCache::counts().thumbnails - before.thumbnails, 2);

    // Shown at half its size or more: decoded whole.
    const std::string modest = picture("modest.jpg", 800, 600);
    ArtCache::fitted(modest, QSizeF(200, 150));
    EXPECT_EQ(ArtCache::counts().whole - before.whole, 1);
    // Missing here: asked for, nothing decoded.
    EXPECT_FALSE(ArtCache::fitted("ig-media/absent.jpg", box));
    EXPECT_FALSE(ArtCache::pixelSize("ig-media/absent2.jpg"));
    EXPECT_EQ(wanted_, (std::vector<std::string>{"ig-media/absent.jpg", "ig-media/absent2.jpg"}));
}

TEST_F(ArtCacheTest, AForgetDuringADecodeStoresNothing) {
    const std::string slow = picture("slow.jpg", 300, 200);
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    std::atomic<bool> holding{true};
    onResolve_ = [&](const std::string& stored) {
        if (stored == slow && holding.exchange(false)) {
            entered.set_value();
            released.wait();
        }
    };
    auto decoding = std::async(std::launch::async, [&] { return ArtCache::fitted(slow, QSizeF(150, 100)); });
    entered.get_future().wait();
    ArtCache::forget("ig-media/some-other.jpg");
    release.set_value();
    EXPECT_TRUE(decoding.get());  // the caller still gets its picture
    EXPECT_FALSE(ArtCache::cachedFitted(slow, QSizeF(150, 100)));
    onResolve_ = nullptr;
    EXPECT_TRUE(ArtCache::fitted(slow, QSizeF(150, 100)));
    EXPECT_TRUE(ArtCache::cachedFitted(slow, QSizeF(150, 100)));
    ArtCache::forget(slow);
    EXPECT_FALSE(ArtCache::cachedFitted(slow, QSizeF(150, 100)));
}

TEST_F(ArtCacheTest, PrewarmingRestsThirtySecondsAfterMemoryPressure) {
    ManualClock uptime;
    ArtCache::useClock(&uptime);
    const std::vector<std::pair<std::string, QSizeF>> list = {{picture("w1.jpg", 120, 90), QSizeF(60, 45)},
                                                              {picture("w2.jpg", 120, 90), QSizeF(60, 45)}};
    const auto before = ArtCache::counts();
    ArtCache::releaseForMemoryPressure();
    ArtCache::prewarm(list);
    uptime.advance(29.9);
    ArtCache::prewarm(list);
    EXPECT_EQ(ArtCache::counts().whole, before.whole);
    uptime.advance(0.2);
    ArtCache::prewarm(list);
    EXPECT_EQ(ArtCache::counts().whole - before.whole, 2);
    EXPECT_TRUE(ArtCache::cachedFitted(list[1].first, list[1].second));
}

TEST_F(ArtCacheTest, ASlotDrawsNothingUntilItsPictureLoadsAndLooksAgainOnArrivals) {
    Subscribers<> arrivals;
    ArtCache::Source source;
    source.resolve = [this](const std::string& stored, std::string_view) -> std::optional<fs::path> {
        const fs::path file = dir_.path() / stored;
        if (!fs::exists(file)) return std::nullopt;
        return file;
    };
    source.observeArrivals = [&](std::function<void()> arrived) { return arrivals.add(std::move(arrived)); };
    ArtCache::install(source);

    int drawnWithout = 0, drawnWith = 0;
    PictureSlot slot("ig-media/late.jpg", QSizeF(80, 80),
                     [&](QPainter&, const QRectF&, const ArtPicture* p) { (p ? drawnWith : drawnWithout)++; });
    slot.resize(80, 80);
    ASSERT_TRUE(pumpUntil([&] { return !slot.loading(); }));
    EXPECT_FALSE(slot.picture());
    slot.grab();
    EXPECT_GT(drawnWithout, 0);

    picture("late.jpg", 160, 160);
    arrivals.notify();
    ASSERT_TRUE(pumpUntil([&] { return slot.picture().has_value(); }));
    slot.grab();
    EXPECT_GT(drawnWith, 0);
}

}  // namespace
}  // namespace tavik
