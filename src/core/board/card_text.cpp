#include "core/board/card_text.h"

#include "core/platform/graphemes.h"

#include <cstddef>

namespace tavik {

namespace {

bool fits(const TextMeasurer& m, std::string_view text, double maxWidth) { return m.width(text) <= maxWidth; }

// The first n clusters of the text followed by "…".
std::string cut(std::string_view text, const std::vector<std::string_view>& clusters, std::size_t n) {
    const std::size_t bytes =
        n == 0 ? 0 : static_cast<std::size_t>(clusters[n - 1].data() + clusters[n - 1].size() - text.data());
    std::string out(text.substr(0, bytes));
    out += kEllipsis;
    return out;
}

// The largest n in [low, clusters.size()] whose cut fits, taking `low` as
// fitting whatever it measures. Widths grow with the prefix, so a binary
// search finds what removing one character at a time would.
std::size_t longestFit(const TextMeasurer& m, std::string_view text, const std::vector<std::string_view>& clusters,
                       std::size_t low, double maxWidth) {
    std::size_t high = clusters.size();
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(m, cut(text, clusters, mid), maxWidth))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators, bool dropEmpty) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find_first_of(separators, from);
        const std::string_view piece =
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (!dropEmpty || !piece.empty()) out.push_back(piece);
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

}  // namespace

std::string ellipsize(const TextMeasurer& m, std::string_view text, double maxWidth) {
    if (fits(m, text, maxWidth)) return std::string(text);
    const auto clusters = graphemeClusters(text);
    if (clusters.empty()) return std::string(kEllipsis);
    // At least one character stays, even when it is too wide with "…".
    return cut(text, clusters, longestFit(m, text, clusters, 1, maxWidth));
}

std::string fitOneLine(const TextMeasurer& m, std::string_view text, double maxWidth) {
    if (text.empty() || fits(m, text, maxWidth)) return std::string(text);
    const auto clusters = graphemeClusters(text);
    return cut(text, clusters, longestFit(m, text, clusters, 0, maxWidth));
}

std::vector<std::string> wrap(const TextMeasurer& m, std::string_view text, double maxWidth, int maxLines) {
    std::vector<std::string> lines;
    const auto limit = static_cast<std::size_t>(maxLines < 0 ? 0 : maxLines);
    bool truncated = false;
    for (std::string_view paragraph : split(text, "\n", false)) {
        if (lines.size() >= limit) {
            truncated = true;
            break;
        }
        const auto words = split(paragraph, " \t", true);
        if (words.empty()) {
            lines.emplace_back();
            continue;
        }
        std::string current;
        for (std::string_view word : words) {
            if (current.empty()) {
                current = word;
                continue;
            }
            std::string longer = current + " ";
            longer += word;
            if (fits(m, longer, maxWidth)) {
                current = std::move(longer);
            } else if (lines.size() >= limit) {
                truncated = true;
                break;
            } else {
                lines.push_back(std::move(current));
                current = word;
            }
        }
        if (truncated) break;
        if (lines.size() >= limit) {
            truncated = true;
            break;
        }
        lines.push_back(std::move(current));
    }
    if (!truncated || lines.empty()) return lines;
    lines.resize(std::min(lines.size(), limit));
    lines.back() = ellipsize(m, lines.back() + " " + std::string(kEllipsis), maxWidth);
    return lines;
}

}  // namespace tavik
