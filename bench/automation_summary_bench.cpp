// What a board rebuild asks on the main thread: the summary line and the card
// fields of every step of a 200-step automation (50 goto steps, 50 resource
// steps, 100 others), in a workspace of 60 automations and 50 tracked links
// (10 archived). Set against the floor: the SQLite C API reading the
// automation rows and the live link rows once on the same file.
//   - per card: every goto and resource card reads its list afresh (the
//     default: `line` and `cardFields` with the store);
//   - snapshot: both lists read once per build (`AutomationSummary::read`),
//     then every card from them.
// The links reader stands in for the links store: it reads the live rows of
// the links table through the store's connection.
// The sides alternate round by round, so a busy machine weighs on both alike.
// Prints the minimum and median milliseconds of each side and their ratios
// (aim: at most 10; reads per card miss it by far, which is why a board
// build takes one snapshot).
// Run by hand: build/bench/bench_automation_summary_bench
#include "automation_bench_file.h"
#include "bench_ratio.h"
#include "core/automations/automation_store.h"
#include "core/automations/automation_summary.h"
#include "core/util/clock.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace tavik::bench;
using tavik::AutomationNode;
using tavik::AutomationSummary;

constexpr int kAutomations = 60;
constexpr int kLinks = 50;
constexpr int kArchivedLinks = 10;
constexpr int kSteps = 200;
constexpr int kRounds = 31;

std::string text(sqlite3_stmt* st, int column) {
    const auto* bytes = sqlite3_column_text(st, column);
    return bytes ? reinterpret_cast<const char*>(bytes) : "";
}

struct BenchFile : AutomationBenchFile {
    std::vector<AutomationNode> nodes;

    BenchFile() {
        exec("BEGIN");
        for (int i = 0; i < kAutomations; ++i)
            exec(
                "INSERT INTO automations(id, name, trigger_kind, trigger_json, archived, created_at, updated_at) "
                "VALUES('auto_" +
                std::to_string(i) + "', 'Automation " + std::to_string(i) + "', 'dm_keyword', '{\"words\":\"hi\"}', " +
                (i % 7 == 0 ? "1" : "0") + ", " + std::to_string(i) + ", 1)");
        for (int i = 0; i < kLinks; ++i)
            exec(
                "INSERT INTO links(id, label, target_url, og_title, og_description, og_image_path, bg_image_path, "
                "created_at, updated_at, archived) VALUES('lnk_" +
                std::to_string(i) + "', 'Guide " + std::to_string(i) + "', 'https://example.com/g" + std::to_string(i) +
                "', 'Guide', 'A guide worth reading', 'og.png', NULL, 1, 1, " + (i < kArchivedLinks ? "1" : "0") + ")");
        exec("COMMIT");
        static const char* kOthers[] = {"message", "delay", "tag", "condition", "ask"};
        for (int i = 0; i < kSteps; ++i) {
            AutomationNode node;
            node.id = "node_" + std::to_string(i);
            node.automationId = "auto_board";
            node.position = i;
            if (i % 4 == 0) {
                node.kind = "goto";
                node.config = {{"automationId", "auto_" + std::to_string(i % kAutomations)}};
            } else if (i % 4 == 1) {
                node.kind = "resource";
                node.config = {{"linkId", "lnk_" + std::to_string(i % kLinks)}};
            } else {
                node.kind = kOthers[i % 5];
                node.config = {{"text", "Hello {first}"},
                               {"minutes", "90"},
                               {"tag", "vip"},
                               {"field", "has_tag"},
                               {"value", "vip"}};
            }
            nodes.push_back(std::move(node));
        }
        AutomationSummary::installResources([this] {
            std::vector<AutomationSummary::ResourceLink> links;
            db.read([&](sqlite3* h) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(h, kLinkSql, -1, &st, nullptr);
                while (st && sqlite3_step(st) == SQLITE_ROW)
                    links.push_back(
                        {text(st, 0), text(st, 1), text(st, 2), text(st, 3), text(st, 4), text(st, 5), text(st, 6)});
                sqlite3_finalize(st);
            });
            return links;
        });
    }
    ~BenchFile() { AutomationSummary::resetForTesting(); }

    static constexpr const char* kLinkSql =
        "SELECT id, label, target_url, IFNULL(og_title,''), IFNULL(og_description,''), IFNULL(og_image_path,''), "
        "IFNULL(bg_image_path,'') FROM links WHERE archived = 0 ORDER BY created_at DESC";
};

// Keeps the optimiser from dropping the work.
std::size_t sink = 0;

template <typename Card>
double build(const std::vector<AutomationNode>& nodes, Card card) {
    const auto start = BenchClock::now();
    for (const auto& node : nodes) sink += card(node);
    return msSince(start);
}

void run(benchmark::State& state, bool snapshot) {
    BenchFile file;
    const tavik::AutomationStore store(file.db, tavik::Clock::system());
    auto* automations = file.prepare(
        "SELECT id, name, trigger_kind, IFNULL(trigger_json,'{}'), armed, archived, created_at, "
        "IFNULL(canvas_id,''), updated_at FROM automations ORDER BY created_at DESC");
    auto* links = file.prepare(BenchFile::kLinkSql);
    std::vector<double> oursMs, rawMs;
    for (auto _ : state) {
        std::tie(oursMs, rawMs) = alternate(
            kRounds,
            [&] {
                if (!snapshot)
                    return build(file.nodes, [&](const AutomationNode& n) {
                        return AutomationSummary::line(n, store).size() +
                               AutomationSummary::cardFields(n, store).size();
                    });
                const auto start = BenchClock::now();
                const auto sources = AutomationSummary::read(store);
                build(file.nodes, [&](const AutomationNode& n) {
                    return AutomationSummary::line(n, sources).size() +
                           AutomationSummary::cardFields(n, sources).size();
                });
                return msSince(start);
            },
            [&] {
                const auto start = BenchClock::now();
                for (auto* st : {automations, links}) {
                    while (sqlite3_step(st) == SQLITE_ROW)
                        for (int c = 0; c < sqlite3_column_count(st); ++c) sink += text(st, c).size();
                    sqlite3_reset(st);
                }
                return msSince(start);
            });
        state.SetIterationTime(spread(oursMs).median / 1000.0);
    }
    report(state, snapshot ? "board build, 200 steps, one snapshot" : "board build, 200 steps, reads per card", oursMs,
           rawMs, 10);
    benchmark::DoNotOptimize(sink);
}

void BM_BoardBuildPerCard(benchmark::State& state) { run(state, false); }
void BM_BoardBuildSnapshot(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_BoardBuildPerCard)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardBuildSnapshot)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
