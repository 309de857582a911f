// The card raster cache with a fake painter: one render at a time in filing
// order, deduplicated by key, stale renders dropped by their token, results
// stored but not delivered to a caller that moved on, the byte budget kept
// least recently used first, and a failing painter blocking nothing.
#include "core/board/raster_cache.h"

#include "core/board/signposter.h"
#include "core/util/main_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

constexpr const char* kScope = "board-1";

Node card(const std::string& id) {
    Node n;
    n.id = id;
    n.type = "step";
    n.w = 340;
    n.h = 200;
    return n;
}

// Paints a small bitmap per card, remembering what it painted. Cards named
// in `gated` wait inside the render until the test opens them; "boom" throws
// and "empty" paints nothing. A card in `big` shares one 8 MiB bitmap, so a
// budget test counts hundreds of MiB without holding them.
class FakePainter {
public:
    FakePainter() : big_(*CardBitmap::allocate(2048, 1024)) {}

    CardPainter painter() {
        return [this](const RasterRequest& request) { return paint(request); };
    }

    void gate(const std::string& id) {
        std::lock_guard guard(mutex_);
        gated_.insert(id);
    }
    void open(const std::string& id) {
        {
            std::lock_guard guard(mutex_);
            gated_.erase(id);
        }
        changed_.notify_all();
    }
    // Blocks until the card's render has begun (bounded, never a sleep).
    bool waitStarted(const std::string& id) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return startedLocked(id) > 0; });
    }
    std::vector<std::string> started() {
        std::lock_guard guard(mutex_);
        return started_;
    }
    int startedCount(const std::string& id) {
        std::lock_guard guard(mutex_);
        return startedLocked(id);
    }
    int mostAtOnce() {
        std::lock_guard guard(mutex_);
        return mostAtOnce_;
    }
    RasterRequest last() {
        std::lock_guard guard(mutex_);
        return last_;
    }

private:
    int startedLocked(const std::string& id) const {
        int n = 0;
        for (const auto& s : started_) n += s == id;
        return n;
    }

    std::optional<CardBitmap> paint(const RasterRequest& request) {
        const std::string id = request.node.id;
        {
            std::unique_lock lock(mutex_);
            started_.push_back(id);
            last_ = request;
            mostAtOnce_ = std::max(mostAtOnce_, ++running_);
            changed_.notify_all();
            changed_.wait(lock, [&] { return !gated_.count(id); });
            --running_;
        }
        if (id == "boom") throw std::runtime_error("painter failed");
        if (id == "empty") return std::nullopt;
        if (id.rfind("big", 0) == 0) return big_;
        auto bitmap = CardBitmap::allocate(4, 2);
        bitmap->data()[0] = static_cast<std::uint8_t>(id.size());
        return bitmap;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> gated_;
    std::vector<std::string> started_;
    int running_ = 0, mostAtOnce_ = 0;
    RasterRequest last_;
    CardBitmap big_;
};

class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::drain(); }
    void TearDown() override {
        // Leaves no render waiting on a gate and nothing for the next test.
        for (const auto& id : painter.started()) painter.open(id);
        cache.reset();
        MainThread::drain();
    }

    // Files a request whose delivery is recorded under the card id.
    void request(const std::string& id, double bucket = 1, bool lifted = false, std::int64_t generation = 1) {
        cache->request(
            card(id), kScope, bucket, bucket, generation, lifted,
            [this](std::int64_t g) {
                askedGenerations.push_back(g);
                return g == currentGeneration;
            },
            [this, id](const CardBitmap&) { delivered.push_back(id); });
    }

    // Runs the main thread's posted work until `done` holds.
    template <typename Pred>
    bool pumpUntil(Pred done) {
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (MainThread::drain() == 0) MainThread::waitForWork(std::chrono::milliseconds(5));
            if (std::chrono::steady_clock::now() > give) return false;
        }
        return true;
    }
    bool deliveredCard(const std::string& id) {
        return std::find(delivered.begin(), delivered.end(), id) != delivered.end();
    }
    bool cachedCard(const std::string& id, double bucket = 1, bool lifted = false) {
        return cache->cached(card(id), kScope, bucket, lifted).has_value();
    }

    FakePainter painter;
    std::unique_ptr<RasterCache> cache = std::make_unique<RasterCache>(painter.painter());
    std::vector<std::string> delivered;
    std::vector<std::int64_t> askedGenerations;
    std::int64_t currentGeneration = 1;
};

TEST(RasterCacheKeys, BucketsAndKeys) {
    struct Case {
        double scale, bucket;
    } cases[] = {{0, 0.5}, {0.29, 0.5}, {0.3, 1}, {1.49, 1}, {1.5, 2}, {2.49, 2}, {2.5, 4}, {40, 4}};
    for (const auto& c : cases) EXPECT_EQ(RasterCache::bucket(c.scale), c.bucket) << c.scale;

    EXPECT_EQ(RasterCache::key("b", "c", 2, true, false), "b/c@2.0@L");
    EXPECT_EQ(RasterCache::key("b", "c", 0.5, false, false), "b/c@0.5");
    EXPECT_EQ(RasterCache::key("b", "c", 1, false, true), "b/c@1.0@G");
    EXPECT_EQ(RasterCache::key("b", "c", 4, true, true), "b/c@4.0@L@G");
}

TEST_F(RasterCacheTest, RendersInFilingOrderOneAtATimePacedByTheMainThread) {
    const int before = Signposter::scene().count("card.raster");
    painter.gate("A");
    request("A");
    request("B");
    request("C");
    ASSERT_TRUE(painter.waitStarted("A"));
    painter.open("A");
    // A's face waits for the main thread; B does not start before it is handed over.
    ASSERT_TRUE(MainThread::waitForWork(std::chrono::seconds(10)));
    EXPECT_EQ(painter.started(), std::vector<std::string>{"A"});

    ASSERT_TRUE(pumpUntil([&] { return delivered.size() == 3; }));
    EXPECT_EQ(painter.started(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(delivered, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(painter.mostAtOnce(), 1);
    EXPECT_EQ(Signposter::scene().count("card.raster") - before, 3);
    EXPECT_EQ(Signposter::scene().open("card.raster"), 0);
    EXPECT_TRUE(cachedCard("B"));
    EXPECT_FALSE(cachedCard("never"));
    EXPECT_EQ(cache->totalBytes(), 3u * 4 * 2 * 4);
}

TEST_F(RasterCacheTest, OneRenderPerKeyAndEachVariantItsOwn) {
    cache->setGlassMode(true);
    painter.gate("A");
    request("A");
    request("A");  // in flight: ignored
    request("A", 2);
    request("A", 1, true);
    ASSERT_TRUE(painter.waitStarted("A"));
    painter.open("A");
    ASSERT_TRUE(pumpUntil([&] { return delivered.size() == 3; }));
    EXPECT_EQ(painter.startedCount("A"), 3);
    EXPECT_TRUE(painter.last().glass);
    EXPECT_TRUE(painter.last().lifted);
    EXPECT_EQ(painter.last().scale, 1);

    request("A");  // cached: nothing more
    EXPECT_EQ(MainThread::drain(), 0);
    EXPECT_EQ(painter.startedCount("A"), 3);
    EXPECT_TRUE(cachedCard("A", 2));
    // The glass look is part of the key.
    cache->setGlassMode(false);
    EXPECT_FALSE(cachedCard("A"));
}

TEST_F(RasterCacheTest, InvalidateDuringARenderNeitherStoresNorDelivers) {
    painter.gate("A");
    request("A");
    request("B");
    ASSERT_TRUE(painter.waitStarted("A"));
    cache->invalidate("A", kScope, 4);
    painter.open("A");
    ASSERT_TRUE(pumpUntil([&] { return deliveredCard("B"); }));
    EXPECT_FALSE(deliveredCard("A"));
    EXPECT_FALSE(cachedCard("A"));

    // The key is free again: a new request paints afresh.
    request("A");
    ASSERT_TRUE(pumpUntil([&] { return deliveredCard("A"); }));
    EXPECT_EQ(painter.startedCount("A"), 2);
    EXPECT_TRUE(cachedCard("A"));
}

TEST_F(RasterCacheTest, InvalidateForgetsEveryVariantAndPendingRequestsOfTheCard) {
    request("A", 1);
    request("A", 2);
    request("A", 1, true);
    request("AB");  // shares the id's first letter, not its key prefix
    ASSERT_TRUE(pumpUntil([&] { return delivered.size() == 4; }));
    EXPECT_EQ(cache->count(), 4u);

    cache->invalidate("A", kScope, 4);  // the bucket does not narrow it
    EXPECT_FALSE(cachedCard("A", 1));
    EXPECT_FALSE(cachedCard("A", 2));
    EXPECT_FALSE(cachedCard("A", 1, true));
    EXPECT_TRUE(cachedCard("AB"));
    EXPECT_EQ(cache->totalBytes(), 4u * 2 * 4);

    // A request filed and invalidated before its turn is skipped.
    painter.gate("X");
    request("X");
    request("Y");
    request("Z");
    ASSERT_TRUE(painter.waitStarted("X"));
    cache->invalidate("Y", kScope, 1);
    painter.open("X");
    ASSERT_TRUE(pumpUntil([&] { return deliveredCard("Z"); }));
    EXPECT_EQ(painter.startedCount("Y"), 0);
    EXPECT_FALSE(deliveredCard("Y"));
}

TEST_F(RasterCacheTest, ACallerThatMovedOnGetsNothingButTheFaceIsKept) {
    currentGeneration = 2;
    request("A", 1, false, 1);
    ASSERT_TRUE(pumpUntil([&] { return !askedGenerations.empty(); }));
    EXPECT_EQ(askedGenerations, std::vector<std::int64_t>{1});
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(cachedCard("A"));
}

TEST_F(RasterCacheTest, AboveTheBudgetTheLeastRecentlyUsedGoFirst) {
    // 32 faces of 8 MiB fill 256 MiB exactly: nothing goes.
    for (int i = 0; i < 32; ++i) request("big" + std::to_string(i));
    ASSERT_TRUE(pumpUntil([&] { return delivered.size() == 32; }));
    EXPECT_EQ(cache->totalBytes(), RasterCache::kByteBudget);
    EXPECT_EQ(cache->count(), 32u);

    // A look-up makes big0 recent, so big1 and big2 are the oldest now.
    EXPECT_TRUE(cachedCard("big0"));
    request("big32");
    request("big33");
    ASSERT_TRUE(pumpUntil([&] { return delivered.size() == 34; }));
    EXPECT_EQ(cache->totalBytes(), RasterCache::kByteBudget);
    EXPECT_TRUE(cachedCard("big0"));
    EXPECT_FALSE(cachedCard("big1"));
    EXPECT_FALSE(cachedCard("big2"));
    EXPECT_TRUE(cachedCard("big3"));
    EXPECT_TRUE(cachedCard("big33"));
}

TEST_F(RasterCacheTest, APainterThatFailsLeavesNoEntryAndBlocksNothing) {
    request("boom");
    request("empty");
    request("ok");
    ASSERT_TRUE(pumpUntil([&] { return deliveredCard("ok"); }));
    EXPECT_EQ(delivered, std::vector<std::string>{"ok"});
    EXPECT_FALSE(cachedCard("boom"));
    EXPECT_FALSE(cachedCard("empty"));
    EXPECT_EQ(cache->count(), 1u);

    // Their keys are free again.
    request("boom");
    request("after");
    ASSERT_TRUE(pumpUntil([&] { return deliveredCard("after"); }));
    EXPECT_EQ(painter.startedCount("boom"), 2);
}

TEST_F(RasterCacheTest, AGoneCacheDeliversNothingAndStartsNothing) {
    painter.gate("A");
    request("A");
    request("B");
    ASSERT_TRUE(painter.waitStarted("A"));
    painter.open("A");
    cache.reset();  // waits for A's render to end
    MainThread::drain();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(painter.started(), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace tavik::test
