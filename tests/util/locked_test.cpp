#include "core/util/locked.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

namespace tavik {

TEST(Locked, TwoThreadsAddingThroughMutateLoseNothing) {
    Locked<std::map<std::string, int>> entries;
    auto addRange = [&](const std::string& prefix) {
        for (int i = 0; i < 10'000; ++i) entries.mutate([&](auto& map) { map.emplace(prefix + std::to_string(i), i); });
    };
    std::thread first(addRange, "a");
    std::thread second(addRange, "b");
    first.join();
    second.join();
    EXPECT_EQ(entries.get().size(), 20'000u);
}

TEST(Locked, MutateAnswersTheClosuresResultAndCopiesKeepTheirContent) {
    Locked<std::map<std::string, std::string>> status(std::map<std::string, std::string>{{"state", "never ran"}});
    const auto before = status.get();

    bool wasIdle = status.mutate([](auto& map) {
        bool idle = map["state"] == "never ran";
        map["state"] = "running";
        return idle;
    });
    EXPECT_TRUE(wasIdle);
    auto count = status.mutate([](auto& map) {
        map["last"] = "ok";
        return map.size();
    });
    EXPECT_EQ(count, 2u);
    status.mutate([](auto& map) { map.erase("last"); });  // a closure answering nothing

    EXPECT_EQ(before, (std::map<std::string, std::string>{{"state", "never ran"}}));
    EXPECT_EQ(status.get().at("state"), "running");
    status.set({});
    EXPECT_TRUE(status.get().empty());
}

}  // namespace tavik
