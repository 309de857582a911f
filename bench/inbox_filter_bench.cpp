// The inbox build pass's per-row work over 100,000 conversations loaded from
// the inbox fixture: `InboxFilter::matches` with several conditions set,
// `InboxFacets::compute` and `InboxGrouper::build` by stage, each against a
// floor loop that only copies the row handles (the shared rows every list of
// the inbox holds) into a fresh vector (aim: ratio at most 5). Each round
// times ours and the floor back to back, so a shared machine's noise falls
// on both; ratios are median over median and min over min.
// Run by hand on a Release build:
//   build-bench/bench/bench_inbox_filter_bench [conversations]
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/thread_query.h"
#include "core/store/tavik_db.h"
#include "support/inbox_fixture.h"
#include "support/temp_home.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kNow = 1'800'000'000.0;
int gConversations = 100'000;

const std::vector<tavik::ThreadRowRef>& rows() {
    static const std::vector<tavik::ThreadRowRef> loaded = [] {
        tavik::test::TempDir scratch;
        tavik::TavikDB db(scratch.path());
        db.setWriteEnabled([] { return true; });
        db.open();
        tavik::test::InboxFixture fixture;
        fixture.conversations = gConversations;
        fixture.messagesPerThread = 4;
        fixture.now = kNow;
        if (!fixture.write(db)) {
            std::fprintf(stderr, "the fixture could not be written\n");
            std::exit(1);
        }
        std::vector<tavik::ThreadRowRef> out;
        for (auto& row : tavik::ThreadQuery::load(db, kNow))
            out.push_back(std::make_shared<const tavik::ThreadRowModel>(std::move(row)));
        std::printf("rows: %zu\n", out.size());
        return out;
    }();
    return loaded;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = Steady::now();
    work();
    return std::chrono::duration<double>(Steady::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The floor: every row's handle, copied into a fresh vector.
void copyHandles() {
    std::vector<tavik::ThreadRowRef> kept = rows();
    benchmark::DoNotOptimize(kept.data());
    benchmark::ClobberMemory();
}

// Times `ours` and each floor in turn, once per iteration; reports ours as
// the iteration time and prints the ratios.
void againstFloors(benchmark::State& state, const char* name, const std::function<void()>& ours,
                   const std::vector<std::pair<const char*, std::function<void()>>>& floors) {
    rows();
    ours();  // warm
    std::vector<double> mine;
    std::vector<std::vector<double>> theirs(floors.size());
    for (auto _ : state) {
        const double t = secondsOf(ours);
        for (std::size_t i = 0; i < floors.size(); ++i) theirs[i].push_back(secondsOf(floors[i].second));
        mine.push_back(t);
        state.SetIterationTime(t);
    }
    const double oursMedian = median(mine);
    state.counters["ours_ms"] = oursMedian * 1e3;
    for (std::size_t i = 0; i < floors.size(); ++i) {
        const double floorMedian = median(theirs[i]);
        const double best =
            *std::min_element(mine.begin(), mine.end()) / *std::min_element(theirs[i].begin(), theirs[i].end());
        state.counters[std::string(floors[i].first) + "_ms"] = floorMedian * 1e3;
        std::printf("%-22s ours %8.3f ms  %-12s %8.3f ms  ratio (median) %6.2f  (min) %6.2f\n", name, oursMedian * 1e3,
                    floors[i].first, floorMedian * 1e3, oursMedian / floorMedian, best);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows().size()));
}

void BM_FilterMatches(benchmark::State& state) {
    tavik::InboxFilter filter;
    filter.stages = {"new_conversation", "new_lead", "in_contact", "qualified", "call_booked", "deposit", "won"};
    filter.tagIds = {"tag_sig_price"};
    filter.quietDays = 1;
    filter.assignee = "team_1";
    std::size_t kept = 0;
    againstFloors(state, "InboxFilter::matches",
                  [&] {
                      const auto& all = rows();
                      std::vector<tavik::ThreadRowRef> out;
                      out.reserve(all.size());
                      for (const auto& row : all)
                          if (filter.matches(*row, kNow)) out.push_back(row);
                      kept = out.size();
                      benchmark::DoNotOptimize(out.data());
                      benchmark::ClobberMemory();
                  },
                  {{"handles", copyHandles}});
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_FacetsCompute(benchmark::State& state) {
    againstFloors(state, "InboxFacets::compute",
                  [] {
                      auto facets = tavik::InboxFacets::compute(rows(), kNow);
                      benchmark::DoNotOptimize(facets.total);
                  },
                  {{"handles", copyHandles}});
}

void BM_GroupByStage(benchmark::State& state) {
    againstFloors(state, "InboxGrouper::build",
                  [] {
                      auto groups = tavik::InboxGrouper::build(rows(), tavik::InboxGrouping::stage, kNow);
                      benchmark::DoNotOptimize(groups.data());
                  },
                  {{"handles", copyHandles}});
}

}  // namespace

BENCHMARK(BM_FilterMatches)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacetsCompute)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupByStage)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) gConversations = std::atoi(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
