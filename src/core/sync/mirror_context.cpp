#include "core/sync/mirror_context.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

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

std::optional<std::int64_t> mirrorInteger(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        auto u = it->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    return std::nullopt;
}

std::string mirrorText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool mirrorOk(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    auto it = answer.find("ok");
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace tavik
