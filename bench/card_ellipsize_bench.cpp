// Shortening a long pasted word for a card: `ellipsize` of a 20,000-character
// word against `fitOneLine` of it, both cutting at user-perceived characters
// by binary search (aim: at most 1.5x). For scale, one run of the
// one-character-at-a-time shortening the search replaced.
// The measurer walks every character like a font's advance table does, so a
// measurement costs the text's length.
// Run by hand on a Release build:
//   build-bench/bench/bench_card_ellipsize_bench [characters]
#include "bench_ratio.h"
#include "core/board/card_text.h"
#include "core/platform/graphemes.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int kRounds = 15;

class AdvanceMeasurer : public tavik::TextMeasurer {
public:
    double width(std::string_view text) const override {
        double w = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) w += c < 0x80 ? advance_[c] : 9.5;
        return w;
    }

private:
    double advance_[128] = {};

public:
    AdvanceMeasurer() {
        for (int c = 0; c < 128; ++c) advance_[c] = 5.5 + (c % 7) * 0.75;
    }
};

std::string stepwise(const tavik::TextMeasurer& m, std::string_view text, double maxWidth) {
    if (m.width(text) <= maxWidth) return std::string(text);
    auto clusters = tavik::graphemeClusters(text);
    std::size_t n = clusters.size();
    auto prefix = [&](std::size_t k) {
        return std::string(text.substr(0, k == 0 ? 0 : clusters[k - 1].data() + clusters[k - 1].size() - text.data()));
    };
    while (n > 1 && m.width(prefix(n) + std::string(tavik::kEllipsis)) > maxWidth) --n;
    return prefix(n) + std::string(tavik::kEllipsis);
}

}  // namespace

int main(int argc, char** argv) {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    const int characters = argc > 1 ? std::atoi(argv[1]) : 20'000;
    std::string word;
    for (int i = 0; i < characters; ++i) word += static_cast<char>('a' + i % 26);
    const AdvanceMeasurer m;
    const double maxWidth = 260;
    std::size_t sink = 0;

    auto [ours, floor] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            sink += tavik::ellipsize(m, word, maxWidth).size();
            return msSince(start);
        },
        [&] {
            const auto start = BenchClock::now();
            sink += tavik::fitOneLine(m, word, maxWidth).size();
            return msSince(start);
        });
    tavik::bench::printRatio("ellipsize vs fitOneLine", ours, floor, 1.5);

    const auto start = BenchClock::now();
    const std::string old = stepwise(m, word, maxWidth);
    std::printf("one character at a time: %.2f ms (same cut: %s)\n", msSince(start),
                old == tavik::ellipsize(m, word, maxWidth) ? "yes" : "no");
    return sink == 0;
}
