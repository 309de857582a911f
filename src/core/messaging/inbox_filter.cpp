// Which rows stay in the inbox list and how many rows each filter option
// would keep. Both run over every conversation on every inbox rebuild, so
// they read the rows in place and copy no strings per row.
#include "core/messaging/inbox_filter.h"

#include "core/messaging/lead_cooling.h"
#include "core/store/tavik_schema.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace tavik {
namespace {

constexpr double kInboxSecondsPerDay = 86400.0;
constexpr double kInboxQuietFacetSeconds = 3 * kInboxSecondsPerDay;

bool inboxWindowOpen(const ThreadRowModel& row, double now) {
    return row.windowExpiresAt && now < *row.windowExpiresAt;
}

bool inboxQuietFor(const ThreadRowModel& row, double now, double seconds) {
    return row.lastInboundAt && now - *row.lastInboundAt >= seconds;
}

// The ownership record, when the row has one, knows best; without one a
// row with neither a setter nor a closer belongs to nobody.
bool inboxRowUnassigned(const ThreadRowModel& row) {
    if (row.ownership) return row.ownership->unassigned;
    return row.setterId.empty() && row.closerId.empty();
}

// Counts per key under views of the rows' own strings, so a row costs a
// lookup, never a string copy; the keys are copied once each at the end.
class InboxKeyCounts {
public:
    void add(std::string_view key) { ++counts_[key]; }
    void copyInto(std::map<std::string, std::int64_t>& out) const {
        for (const auto& [key, count] : counts_) out.emplace(std::string(key), count);
    }

private:
    std::unordered_map<std::string_view, std::int64_t> counts_;
};

}  // namespace

bool InboxFilter::matches(const ThreadRowModel& row, double now) const {
    if (!stages.empty() && !stages.contains(row.stage)) return false;
    if (!tagIds.empty()) {
        // Fewer tags on the row than the filter asks for cannot hold them all.
        if (row.tagIds.size() < tagIds.size()) return false;
        for (const auto& wanted : tagIds) {
            if (std::find(row.tagIds.begin(), row.tagIds.end(), wanted) == row.tagIds.end()) return false;
        }
    }
    if (unreadOnly && row.unread == 0) return false;
    if (openWindowOnly && !inboxWindowOpen(row, now)) return false;
    if (needsALookOnly && !row.needsALook) return false;
    if (coolingOnly && !LeadCooling::isCooling(row, now, stageOrd())) return false;
    if (quietDays && !inboxQuietFor(row, now, static_cast<double>(*quietDays) * kInboxSecondsPerDay)) return false;
    if (assignee) {
        if (*assignee == kUnassigned) return inboxRowUnassigned(row);
        return row.setterId == *assignee || row.closerId == *assignee;
    }
    return true;
}

int InboxFilter::activeCount() const {
    return int(!stages.empty()) + int(assignee.has_value()) + int(!tagIds.empty()) + int(openWindowOnly) +
           int(unreadOnly) + int(quietDays.has_value()) + int(coolingOnly) + int(needsALookOnly);
}

const std::map<std::string, int>& InboxFilter::stageOrd() {
    static const std::map<std::string, int> ord = [] {
        std::map<std::string, int> out;
        for (const auto& stage : TavikSchema::stages()) out.emplace(stage.key, stage.ord);
        return out;
    }();
    return ord;
}

namespace {

enum class InboxFacetMap { stage, tag, assignee };

// What one row adds to the facets: `key` hears each keyed count it raises,
// `count` each plain count. One walk serves the full count and the patch.
template <typename Key, typename Count>
void inboxFacetsOfRow(const ThreadRowModel& row, double now, const std::map<std::string, int>& ord, Key&& key,
                      Count&& count) {
    key(InboxFacetMap::stage, row.stage);
    for (const auto& tag : row.tagIds) key(InboxFacetMap::tag, tag);
    if (row.unread >= 1) count(&InboxFacets::unread);
    if (inboxWindowOpen(row, now)) count(&InboxFacets::openWindow);
    if (inboxQuietFor(row, now, kInboxQuietFacetSeconds)) count(&InboxFacets::quiet3);
    if (LeadCooling::isCooling(row, now, ord)) count(&InboxFacets::cooling);
    if (row.needsALook) count(&InboxFacets::needsALook);
    if (inboxRowUnassigned(row)) {
        count(&InboxFacets::unassigned);
    } else {
        if (!row.setterId.empty()) key(InboxFacetMap::assignee, row.setterId);
        if (!row.closerId.empty() && row.closerId != row.setterId) key(InboxFacetMap::assignee, row.closerId);
    }
    count(&InboxFacets::total);
}

}  // namespace

InboxFacets InboxFacets::compute(const std::vector<ThreadRowRef>& rows, double now) {
    std::array<InboxKeyCounts, 3> keyed;
    InboxFacets out;
    const auto& ord = InboxFilter::stageOrd();
    for (const auto& handle : rows) {
        inboxFacetsOfRow(
            *handle, now, ord, [&](InboxFacetMap map, std::string_view k) { keyed[std::size_t(map)].add(k); },
            [&](std::int64_t InboxFacets::*field) { ++(out.*field); });
    }
    keyed[std::size_t(InboxFacetMap::stage)].copyInto(out.stage);
    keyed[std::size_t(InboxFacetMap::tag)].copyInto(out.tag);
    keyed[std::size_t(InboxFacetMap::assignee)].copyInto(out.assignee);
    return out;
}

void InboxFacets::adjust(const ThreadRowModel& row, double now, int sign) {
    inboxFacetsOfRow(
        row, now, InboxFilter::stageOrd(),
        [&](InboxFacetMap map, std::string_view k) {
            auto& counts = map == InboxFacetMap::stage ? stage : map == InboxFacetMap::tag ? tag : assignee;
            auto at = counts.try_emplace(std::string(k), 0).first;
            at->second += sign;
            // A key no row holds is not listed, as in a full count.
            if (at->second == 0) counts.erase(at);
        },
        [&](std::int64_t InboxFacets::*field) { this->*field += sign; });
}

}  // namespace tavik
