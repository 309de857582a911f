#include "core/util/subscription.h"
#include "core/util/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavik {
namespace {

TEST(Subscription, ListeningEndsWithTheTokenWhicheverWayItEnds) {
    struct Case {
        const char* name;
        void (*end)(Subscription& token);
    };
    const Case cases[] = {
        {"destroyed", [](Subscription& token) { Subscription gone = std::move(token); }},
        {"cancelled", [](Subscription& token) { token.cancel(); }},
        {"reset", [](Subscription& token) { token.reset(); }},
        {"assigned over", [](Subscription& token) { token = Subscription(); }},
    };
    for (const auto& c : cases) {
        Subscribers<int> list;
        std::vector<int> kept, ended;
        auto keep = list.add([&](int v) { kept.push_back(v); });
        auto token = list.add([&](int v) { ended.push_back(v); });
        list.notify(1);
        c.end(token);
        EXPECT_FALSE(token) << c.name;
        token.cancel();  // a second end is harmless
        list.notify(2);
        EXPECT_EQ(kept, (std::vector<int>{1, 2})) << c.name;
        EXPECT_EQ(ended, std::vector<int>{1}) << c.name;
    }
}

TEST(Subscription, AMovedTokenCarriesTheListeningAndListenersHearInOrder) {
    Subscribers<const std::string&> list;
    std::string heard;
    auto a = list.add([&](const std::string& s) { heard += "a" + s; });
    std::optional<Subscription> b = list.add([&](const std::string& s) { heard += "b" + s; });
    auto c = list.add([&](const std::string& s) { heard += "c" + s; });
    Subscription moved = std::move(*b);
    b.reset();  // the moved-from token ends nothing
    EXPECT_FALSE(list.empty());
    list.notify("1");
    EXPECT_EQ(heard, "a1b1c1");
    moved.cancel();
    list.notify("2");
    EXPECT_EQ(heard, "a1b1c1a2c2");
    a.cancel();
    c.cancel();
    EXPECT_TRUE(list.empty());
}

TEST(Subscription, TokensOutliveTheirSource) {
    Subscription token;
    {
        Subscribers<> list;
        token = list.add([] {});
        EXPECT_TRUE(token);
    }
    token.cancel();  // the list is gone: nothing to do, nothing touched

    // The source goes away inside its own notification.
    auto list = std::make_unique<Subscribers<>>();
    int calls = 0;
    auto first = list->add([&] {
        ++calls;
        list.reset();
    });
    auto second = list->add([&] { ++calls; });
    list->notify();
    EXPECT_EQ(calls, 2);  // the notification under way finishes
    first.cancel();
    second = Subscription();

    // Clearing the list ends every token's listening.
    Subscribers<> cleared;
    auto held = cleared.add([&] { ++calls; });
    cleared.clear();
    cleared.notify();
    EXPECT_EQ(calls, 2);
    held.cancel();
}

TEST(Subscription, ACallbackMayEndItsOwnOrAnotherListening) {
    Subscribers<> list;
    std::vector<std::string> heard;
    std::optional<Subscription> self, later;
    Subscription added;
    // The callback owns state that its own token's end destroys: nothing of
    // it may be touched after the reset, and the entry must survive the call.
    auto owned = std::make_shared<std::string>("self");
    self = list.add([&, owned] {
        heard.push_back(*owned);
        self.reset();
        later.reset();                                        // not told in the notification under way
        added = list.add([&] { heard.push_back("added"); });  // nor is this one
    });
    owned.reset();
    later = list.add([&] { heard.push_back("later"); });
    list.notify();
    EXPECT_EQ(heard, std::vector<std::string>{"self"});
    list.notify();
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "added"}));

    // The same from a thread other than the one that subscribed.
    std::optional<Subscription> worker = list.add([&] { worker.reset(); });
    std::thread([&] { list.notify(); }).join();
    EXPECT_FALSE(worker.has_value());
}

// Once cancel returns the callback is not running anywhere, so what it
// captured may be freed at once; the sanitizers see any call that slips past.
TEST(Subscription, CancelWaitsForACallRunningOnAnotherThread) {
    Subscribers<> list;
    std::atomic<bool> entered{false}, cancelling{false}, finished{false};
    auto token = list.add([&] {
        entered = true;
        while (!cancelling) std::this_thread::yield();
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();
        finished = true;
    });
    std::thread notifier([&] { list.notify(); });
    while (!entered) std::this_thread::yield();
    cancelling = true;
    token.cancel();
    EXPECT_TRUE(finished);
    notifier.join();
}

TEST(Subscription, ConcurrentNotifyAndCancelNeverReachAFreedListener) {
    Subscribers<int> list;
    std::atomic<bool> stop{false};
    std::vector<std::thread> notifiers;
    for (int t = 0; t < 3; ++t) {
        notifiers.emplace_back([&] {
            while (!stop) list.notify(1);
        });
    }
    std::vector<std::thread> listeners;
    std::atomic<int> total{0};
    for (int t = 0; t < 3; ++t) {
        listeners.emplace_back([&] {
            for (int round = 0; round < 300; ++round) {
                auto count = std::make_unique<int>(0);
                auto token = list.add([&total, counter = count.get()](int v) {
                    *counter += v;
                    ++total;
                });
                std::this_thread::yield();
                token.cancel();
                count.reset();  // freed right after cancel: a late call would be a use after free
            }
        });
    }
    for (auto& l : listeners) l.join();
    stop = true;
    for (auto& n : notifiers) n.join();
    EXPECT_TRUE(list.empty());
    EXPECT_GT(total.load(), 0);
}

TEST(NotificationCenter, ObserversHearOnlyTheirNameWithItsInfo) {
    NotificationCenter center;
    std::vector<std::string> heard;
    auto a = center.addObserver("tavik.a", [&](const NotificationCenter::UserInfo& info) {
        heard.push_back("a:" + (info.count("k") ? info.at("k") : std::string("-")));
    });
    auto b = center.addObserver("tavik.b", [&](const NotificationCenter::UserInfo&) { heard.push_back("b"); });
    center.post("tavik.a", {{"k", "v"}});
    center.post("tavik.a");
    center.post("tavik.c");
    b.cancel();
    center.post("tavik.b");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:v", "a:-"}));
}

}  // namespace
}  // namespace tavik
