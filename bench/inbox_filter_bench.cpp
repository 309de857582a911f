// The inbox build pass's per-row work over 100,000 conversations loaded from
// the inbox fixture: `InboxFilter::matches` with several conditions set,
// `InboxFacets::compute` and `InboxGrouper::build` by stage, each against a
// floor loop that only collects a handle (a pointer) of every row into a
// vector (aim: ratio at most 5). That floor never reads a row, so each is
// also set against one pass that reads the row fields they read. The
// grouping must copy every row into its group, so it is set against a loop
// that copies the rows into one vector too; handed its list instead, it
// moves the rows. Each round times ours and its floors back to back, so a
// shared machine's noise falls on both; ratios are median over median and
// min over min.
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

const std::vector<tavik::ThreadRowModel>& rows() {
    static const std::vector<tavik::ThreadRowModel> loaded = [] {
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
        auto out = tavik::ThreadQuery::load(db, kNow);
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

// The floor: a handle of every row, collected into a fresh vector.
void collectHandles() {
    const auto& all = rows();
    std::vector<const tavik::ThreadRowModel*> kept;
    kept.reserve(all.size());
    for (const auto& row : all) kept.push_back(&row);
    benchmark::DoNotOptimize(kept.data());
    benchmark::ClobberMemory();
}

// A second floor: one pass that reads the row fields the three loops read
// (stage, tags, owners, flags and times), without deciding anything.
void readFields() {
    std::size_t sum = 0;
    for (const auto& row : rows()) {
        sum += row.stage.size() + row.setterId.size() + row.closerId.size() + static_cast<std::size_t>(row.unread);
        sum += row.windowExpiresAt.has_value() + row.lastInboundAt.has_value() + row.needsALook;
        for (const auto& tag : row.tagIds) sum += tag.size();
        sum += row.ownership.has_value() + row.automaticFollowUp.has_value();
    }
    benchmark::DoNotOptimize(sum);
}

void copyRows() {
    std::vector<tavik::ThreadRowModel> copy = rows();
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
}

// Times `ours` and each floor in turn, once per iteration; reports ours as
// the iteration time and prints the ratios.
// `prepare`, when given, runs untimed before each run of `ours`.
void againstFloors(benchmark::State& state, const char* name, const std::function<void()>& ours,
                   const std::vector<std::pair<const char*, std::function<void()>>>& floors,
                   const std::function<void()>& prepare = {}) {
    rows();
    if (prepare) prepare();
    ours();  // warm
    std::vector<double> mine;
    std::vector<std::vector<double>> theirs(floors.size());
    for (auto _ : state) {
        if (prepare) prepare();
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
                      std::vector<const tavik::ThreadRowModel*> out;
                      out.reserve(all.size());
                      for (const auto& row : all)
                          if (filter.matches(row, kNow)) out.push_back(&row);
                      kept = out.size();
                      benchmark::DoNotOptimize(out.data());
                      benchmark::ClobberMemory();
                  },
                  {{"handles", collectHandles}, {"field reads", readFields}});
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_FacetsCompute(benchmark::State& state) {
    againstFloors(state, "InboxFacets::compute",
                  [] {
                      auto facets = tavik::InboxFacets::compute(rows(), kNow);
                      benchmark::DoNotOptimize(facets.total);
                  },
                  {{"handles", collectHandles}, {"field reads", readFields}});
}

void BM_GroupByStage(benchmark::State& state) {
    againstFloors(state, "InboxGrouper::build",
                  [] {
                      auto groups = tavik::InboxGrouper::build(rows(), tavik::InboxGrouping::stage, kNow);
                      benchmark::DoNotOptimize(groups.data());
                  },
                  {{"handles", collectHandles}, {"field reads", readFields}, {"row copies", copyRows}});
}

// The caller hands its list over: rows move into their groups. The groups
// are freed untimed, as the caller's own list would have been.
void BM_GroupByStageHandedOver(benchmark::State& state) {
    std::vector<tavik::ThreadRowModel> handed;
    std::vector<tavik::InboxGroup> groups;
    againstFloors(
        state, "InboxGrouper::build&&",
        [&] {
            groups = tavik::InboxGrouper::build(std::move(handed), tavik::InboxGrouping::stage, kNow);
            benchmark::DoNotOptimize(groups.data());
        },
        {{"handles", collectHandles}, {"field reads", readFields}},
        [&] {
            groups.clear();
            handed = rows();
        });
}

}  // namespace

BENCHMARK(BM_FilterMatches)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacetsCompute)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupByStage)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupByStageHandedOver)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) gConversations = std::atoi(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
