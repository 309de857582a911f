// The serial queue: work in the order given and one piece at a time, `sync`
// from inside the queue, delayed work in the time of its clock, and stopping
// from the queue's own work.
#include "core/util/serial_queue.h"
#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavik {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueueTest, WorkRunsInTheOrderGivenAndOnePieceAtATime) {
    SerialQueue queue("test.order");
    std::vector<int> seen;  // touched only by the queue's work
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto piece = [&](int n) {
        if (inside.fetch_add(1) != 0) overlapped = true;
        seen.push_back(n);
        inside.fetch_sub(1);
    };
    // A sync waits for the async work queued before it.
    for (int i = 0; i < 100; ++i) queue.async([&, i] { piece(i); });
    EXPECT_EQ(queue.sync([&] { return seen.size(); }), 100u);

    // Callers on several threads at once: every piece alone, each thread's
    // pieces in its own order.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const int n = 1000 * (t + 1) + i;
                if (i % 2)
                    queue.sync([&] { piece(n); });
                else
                    queue.async([&, n] { piece(n); });
            }
        });
    }
    for (auto& t : threads) t.join();
    queue.sync([] {});
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(seen.size(), 900u);
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int n : seen) {
            if (n / 1000 != t + 1) continue;
            EXPECT_GT(n, last);
            last = n;
        }
    }
}

TEST(SerialQueueTest, SyncFromInsideRunsInPlaceAndAThrowLeavesTheQueueWorking) {
    SerialQueue queue("test.nesting");
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(queue.sync([&] { return queue.sync([&] { return queue.isCurrent() ? 7 : 0; }); }), 7);
    std::promise<int> fromAsync;
    queue.async([&] { fromAsync.set_value(queue.sync([&] { return queue.isCurrent() ? 8 : 0; })); });
    EXPECT_EQ(fromAsync.get_future().get(), 8);

    // A second queue's work may wait on the first, from inside the first.
    SerialQueue other("test.other");
    EXPECT_EQ(queue.sync([&] { return other.sync([&] { return queue.sync([] { return 9; }); }); }), 9);

    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("body"); }), std::runtime_error);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(queue.sync([] { return 1; }), 1);
    std::promise<void> ran;
    queue.async([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(SerialQueueTest, DelayedWorkRunsWhenAManualClockIsMovedPastIt) {
    ManualClock clock;
    SerialQueue queue("test.delayed", clock);
    std::vector<std::string> seen;
    queue.asyncAfter(2000ms, [&] { seen.push_back("2s"); });
    queue.asyncAfter(1000ms, [&] { seen.push_back("1s"); });
    const auto cancelled = queue.asyncAfter(1500ms, [&] { seen.push_back("cancelled"); });
    queue.cancelDelayed(cancelled);

    // Real time passing does nothing; `sync` is a barrier for what is due.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(queue.sync([&] { return seen.empty(); }));
    clock.advance(0.5);
    EXPECT_TRUE(queue.sync([&] { return seen.empty(); }));
    clock.advance(0.5);
    queue.async([&] { seen.push_back("after the move"); });
    queue.sync([] {});
    EXPECT_EQ(seen, (std::vector<std::string>{"1s", "after the move"}));
    clock.advance(5);
    EXPECT_EQ(queue.sync([&] { return seen.back(); }), "2s");

    // Work due at once runs without a move; work that re-arms itself runs
    // once per move past it.
    queue.asyncAfter(0ms, [&] { seen.push_back("now"); });
    EXPECT_EQ(queue.sync([&] { return seen.back(); }), "now");
    int ticks = 0;
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [&, weak = std::weak_ptr<std::function<void()>>(tick)] {
        ++ticks;
        if (auto t = weak.lock()) queue.asyncAfter(1000ms, [t] { (*t)(); });
    };
    queue.asyncAfter(1000ms, [tick] { (*tick)(); });
    for (int i = 0; i < 3; ++i) {
        clock.advance(1);
        queue.sync([] {});
    }
    EXPECT_EQ(queue.sync([&] { return ticks; }), 3);
    queue.stop();  // drops the armed tick (and its captures) safely
}

TEST(SerialQueueTest, DelayedWorkOnTheSystemClockRunsAfterItsDelay) {
    SerialQueue queue("test.system");
    std::promise<std::chrono::steady_clock::time_point> ran;
    const auto start = std::chrono::steady_clock::now();
    queue.asyncAfter(30ms, [&] { ran.set_value(std::chrono::steady_clock::now()); });
    auto done = ran.get_future();
    ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
    EXPECT_GE(done.get() - start, 30ms);
}

TEST(SerialQueueTest, StoppingFromTheQueuesOwnWorkEndsSafely) {
    // The queue is destroyed by its own work, on its worker and on a sync
    // caller's thread; the sanitizers watch the worker finish after it.
    for (bool fromSync : {false, true}) {
        auto queue = std::make_unique<SerialQueue>("test.stop");
        std::promise<void> destroyed;
        auto destroy = [&] {
            queue.reset();
            destroyed.set_value();
        };
        SerialQueue* raw = queue.get();
        if (fromSync) {
            raw->async([] { std::this_thread::sleep_for(1ms); });
            raw->sync(destroy);
        } else {
            raw->async(destroy);
        }
        ASSERT_EQ(destroyed.get_future().wait_for(10s), std::future_status::ready);
        EXPECT_EQ(queue, nullptr);
    }

    // Stopped from outside: queued work still runs, later work is refused,
    // and a sync still gets its answer.
    SerialQueue queue("test.stopped");
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
    queue.asyncAfter(10ms, [&] { ran += 100; });
    queue.stop();
    EXPECT_EQ(ran, 10);
    queue.async([&] { ++ran; });
    EXPECT_EQ(queue.asyncAfter(0ms, [&] { ++ran; }), 0u);
    EXPECT_EQ(queue.sync([&] { return ran.load(); }), 10);
}

// A process-wide service's queue is used from its destructor at exit, after
// the thread's thread-local objects are gone; the sanitizers watch the exit.
struct UsesItsQueueAtExit {
    SerialQueue queue{"test.exit"};
    ~UsesItsQueueAtExit() {
        queue.sync([] {});
    }
};

TEST(SerialQueueTest, AQueueStillWorksFromAStaticDestructorAtExit) {
    static UsesItsQueueAtExit service;
    EXPECT_EQ(service.queue.sync([] { return 1; }), 1);
}

}  // namespace
}  // namespace tavik
