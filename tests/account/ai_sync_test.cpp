// The AI housekeeping tick: the installed reconciliation runs on the main
// thread and the tick waits for it; a stop ends the wait.
#include "core/account/ai_sync.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavik {
namespace {

using namespace std::chrono_literals;

TEST(AISyncTest, TheTickWaitsForTheReconciliationOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    AISync::installReconcile([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    std::atomic<bool> returned{false};
    std::thread tick([&] {
        AISync::tick();
        returned = true;
    });
    // Nothing runs until the main thread takes its work.
    EXPECT_FALSE(test::eventually([&] { return returned.load(); }, 100ms));
    ASSERT_TRUE(test::eventually([&] { return MainThread::drain() > 0; }, 5s));
    tick.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn, mainThread);

    // A stop ends the wait for a main thread that never comes.
    std::stop_source stop;
    std::thread stopped([&] { AISync::tick(stop.get_token()); });
    stop.request_stop();
    stopped.join();
    MainThread::drain();
    EXPECT_EQ(runs.load(), 2);

    // Without a reconciliation the tick returns at once.
    AISync::installReconcile(nullptr);
    AISync::tick();
    EXPECT_EQ(MainThread::drain(), 0);
}

}  // namespace
}  // namespace tavik
