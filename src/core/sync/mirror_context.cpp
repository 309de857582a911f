#include "core/sync/mirror_context.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace tavik {

std::optional<std::int64_t> parseMirrorSeq(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end) return std::nullopt;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
    }
    // Parsed with its sign so that the most negative value fits.
    std::string digits = (negative ? "-" : "") + std::string(begin, end);
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

void forEachRowOnQueue(TavikDB& db, const nlohmann::json& rows,
                       const std::function<bool(TavikDB::Batch&, const nlohmann::json& row)>& each) {
    if (!rows.is_array()) return;
    bool going = true;
    for (std::size_t from = 0; going && from < rows.size(); from += kRowsPerQueueTrip) {
        const auto to = std::min(rows.size(), from + kRowsPerQueueTrip);
        db.batch([&](TavikDB::Batch& batch) {
            for (std::size_t i = from; going && i < to; ++i) going = each(batch, rows[i]);
        });
    }
}

}  // namespace tavik
