#include "core/board/brain_anchor.h"

#include <array>
#include <utility>

namespace tavik {

namespace {

constexpr std::array<std::pair<AnchorLamp, std::string_view>, 3> kLamps{{
    {AnchorLamp::reading, "Reading\u2026"},
    {AnchorLamp::ready, "Ready"},
    {AnchorLamp::offline, "Not connected"},
}};

constexpr std::array<std::pair<AnchorActivity, std::string_view>, 3> kActivities{{
    {AnchorActivity::ready, "ready"},
    {AnchorActivity::analyzing, "analyzing"},
    {AnchorActivity::attention, "attention"},
}};

template <typename E, std::size_t N>
std::string_view anchorTextOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [e, text] : table)
        if (e == value) return text;
    return {};
}

template <typename E, std::size_t N>
std::optional<E> anchorValueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
    for (const auto& [e, t] : table)
        if (t == text) return e;
    return std::nullopt;
}

}  // namespace

BrainAnchorCount& BrainAnchorCount::shared() {
    // Never destroyed: raster and view threads may ask while the process ends.
    static auto* table = new BrainAnchorCount();
    return *table;
}

std::optional<long long> BrainAnchorCount::get(const std::string& key) const {
    return counts_.mutate([&](const auto& counts) -> std::optional<long long> {
        const auto it = counts.find(key);
        if (it == counts.end()) return std::nullopt;
        return it->second;
    });
}

void BrainAnchorCount::set(const std::string& key, long long count) {
    counts_.mutate([&](auto& counts) { counts[key] = count; });
}

std::string_view anchorLampText(AnchorLamp lamp) { return anchorTextOf(kLamps, lamp); }
std::optional<AnchorLamp> anchorLampFromText(std::string_view text) { return anchorValueOf(kLamps, text); }
std::string_view anchorActivityText(AnchorActivity activity) { return anchorTextOf(kActivities, activity); }
std::optional<AnchorActivity> anchorActivityFromText(std::string_view text) { return anchorValueOf(kActivities, text); }

void BrainAnchorState::setLamp(AnchorLamp lamp) {
    values_.mutate([&](Values& v) { v.lamp = lamp; });
}

void BrainAnchorState::setActivity(AnchorActivity activity) {
    values_.mutate([&](Values& v) { v.activity = activity; });
}

}  // namespace tavik
