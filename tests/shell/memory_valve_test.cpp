#include "core/shell/memory_valve.h"
#include "core/health/health_log.h"
#include "core/shell/memory_pressure_source_fake.h"
#include "core/shell/row_heights.h"
#include "core/util/main_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace tavik {
namespace {

// A valve over a fake source and a row-height cache of its own, with a log of
// what each release did in which order.
struct MemoryValveFixture {
    MemoryValveFixture()
        : valve(
              [this]() -> std::unique_ptr<MemoryPressureSource> {
                  ++sourcesMade;
                  auto made = std::make_unique<FakeMemoryPressureSource>();
                  source = made.get();
                  return made;
              },
              heights) {
        heightsWatch = heights.generation().observe(
            [this](const std::int64_t& g) { steps.push_back("heights " + std::to_string(g)); });
        generationWatch = valve.generation().observe(
            [this](const std::int64_t& g) { steps.push_back("generation " + std::to_string(g)); });
        releaserWatch = valve.addReleaser([this](const std::string& reason) { steps.push_back("art " + reason); });
    }

    RowHeights heights;
    MemoryValve valve;
    FakeMemoryPressureSource* source = nullptr;
    int sourcesMade = 0;
    std::vector<std::string> steps;
    Subscription heightsWatch;
    Subscription generationWatch;
    Subscription releaserWatch;
};

TEST(MemoryValve, EveryNoticeIsOneFullReleaseAndCriticalWins) {
    MemoryValveFixture f;
    f.valve.start();
    ASSERT_NE(f.source, nullptr);
    EXPECT_TRUE(f.source->active());

    f.source->fire(true, false);
    EXPECT_EQ(f.steps, (std::vector<std::string>{"heights 1", "art warning", "generation 1"}));
    f.steps.clear();

    f.source->fire(true, true);  // both levels in one notice
    EXPECT_EQ(f.steps, (std::vector<std::string>{"heights 2", "art critical", "generation 2"}));
    f.steps.clear();

    f.source->fire(false, true);
    EXPECT_EQ(f.steps, (std::vector<std::string>{"heights 3", "art critical", "generation 3"}));
    EXPECT_EQ(f.valve.generation().get(), 3);
    EXPECT_EQ(f.heights.generation().get(), 3);

    // A cache that stopped listening is left alone.
    f.releaserWatch.cancel();
    f.steps.clear();
    f.valve.release("warning");
    EXPECT_EQ(f.steps, (std::vector<std::string>{"heights 4", "generation 4"}));
}

TEST(MemoryValve, SecondStartKeepsTheOneSource) {
    MemoryValveFixture f;
    EXPECT_FALSE(f.valve.started());
    f.valve.start();
    auto* first = f.source;
    f.valve.start();
    EXPECT_EQ(f.sourcesMade, 1);
    EXPECT_EQ(f.source, first);
    EXPECT_EQ(f.valve.source(), first);
    EXPECT_EQ(first->starts, 1);
    // One source, one listener: one notice is one release.
    first->fire(true, false);
    EXPECT_EQ(f.valve.generation().get(), 1);
}

TEST(RowHeights, DropAndSealEachAdvanceTheGenerationByOne) {
    RowHeights heights;
    std::vector<std::int64_t> seen;
    auto watch = heights.generation().observe([&](const std::int64_t& g) { seen.push_back(g); });
    heights.drop();
    heights.seal();
    heights.drop();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(&RowHeights::shared(), &RowHeights::shared());
}

std::vector<std::string> memoryHealthNotes() {
    std::vector<std::string> notes;
    for (const auto& entry : HealthLog::shared().entries()) {
        if (entry.subsystem == "memory") notes.push_back(entry.message);
    }
    return notes;
}

TEST(MemoryPressureSource, WithoutPressureInformationItSaysSoOnceAndRunsWithout) {
    HealthLog::shared().resetForTesting();
    const auto missing = std::filesystem::temp_directory_path() / "tavik-no-such-dir" / "memory";
    auto source = makeSystemMemoryPressureSource({missing.string(), (missing.parent_path() / "other").string()});
    int heard = 0;
    source->start([&](const MemoryPressureEvent&) { ++heard; });
    source->start([&](const MemoryPressureEvent&) { ++heard; });
    EXPECT_FALSE(source->active());
    EXPECT_EQ(memoryHealthNotes(),
              (std::vector<std::string>{"The system offers no memory pressure information; caches are "
                                        "kept until the program quits."}));
    MainThread::drain();
    EXPECT_EQ(heard, 0);
}

TEST(MemoryPressureSource, ArmsTheKernelTriggersWhereTheSystemHasThem) {
    const auto paths = systemMemoryPressurePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "/proc/pressure/memory");
    std::ofstream probe("/proc/pressure/memory", std::ios::out);
    if (!probe) GTEST_SKIP() << "this kernel has no pressure-stall information";
    probe.close();
    HealthLog::shared().resetForTesting();
    const auto began = std::chrono::steady_clock::now();
    {
        auto source = makeSystemMemoryPressureSource();
        source->start([](const MemoryPressureEvent&) {});
        EXPECT_TRUE(source->active());
        EXPECT_TRUE(memoryHealthNotes().empty());
    }  // going, the source stops its thread at once instead of waiting for a notice
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    MainThread::drain();
}

}  // namespace
}  // namespace tavik
