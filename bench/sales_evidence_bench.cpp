// The sales evidence check against the JSON library alone: a five-signal
// answer (three supported with quoted sources, two blockers, a paragraph of
// explanation) decoded and checked by `SalesEvidence::decode`, against
// parsing the same bytes with nlohmann only (aim: at most 2x). Each round
// decodes the answer 2,000 times; rounds alternate so a shared machine's
// noise falls on both.
// Run by hand on a Release build:
//   build-bench/bench/bench_sales_evidence_bench
#include "bench_ratio.h"
#include "core/leads/sales_evidence.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr int kRounds = 15;
constexpr int kDecodesPerRound = 2000;

std::string fiveSignalAnswer() {
    using nlohmann::json;
    json list = json::array();
    int n = 0;
    for (auto id : tavik::SalesEvidence::catalogue(2)) {
        const bool supported = n++ < 3;
        json s = {{"id", std::string(id)},
                  {"title", "Signal " + std::string(id)},
                  {"state", supported ? "supported" : "unknown"},
                  {"detail", "The lead said something that bears on " + std::string(id) + " in the last week."}};
        if (supported)
            s["source"] = {{"kind", "message"},
                           {"id", "msg_" + std::to_string(n)},
                           {"at", 1700000000.5 + n},
                           {"detail", "inbound direct message"},
                           {"quote", "I would like to start next month if the price works for me."}};
        list.push_back(s);
    }
    json a = {{"score", 64},
              {"version", 2},
              {"personId", "person_0123456789"},
              {"generatedAt", 1700000100.25},
              {"sourceLastAt", 1700000000.75},
              {"signals", list},
              {"blockers", json::array({{{"id", "b1"}, {"title", "Price"}, {"quote", "It is a lot"}, {"at", 1.5}},
                                        {{"id", "b2"}, {"title", "Timing"}, {"quote", "Maybe in spring"}, {"at", 2}}})},
              {"supported", 3},
              {"total", 5},
              {"status", "ready"},
              {"headline", "Interested and has the means; no call booked yet"},
              {"explanation", std::string(400, 'x')}};
    return a.dump();
}

}  // namespace

int main() {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    const std::string bytes = fiveSignalAnswer();
    std::printf("answer of %zu bytes\n", bytes.size());
    std::size_t checked = 0, parsed = 0;
    auto [ours, floor] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            for (int i = 0; i < kDecodesPerRound; ++i)
                checked += tavik::SalesEvidence::decode(std::string_view(bytes), "person_0123456789").signalList.size();
            return msSince(start);
        },
        [&] {
            const auto start = BenchClock::now();
            for (int i = 0; i < kDecodesPerRound; ++i) parsed += nlohmann::json::parse(bytes).size();
            return msSince(start);
        });
    std::printf("%zu signals checked, %zu keys parsed\n", checked, parsed);
    tavik::bench::printRatio("decode and check, 2000 answers", ours, floor, 2.0);
    return 0;
}
