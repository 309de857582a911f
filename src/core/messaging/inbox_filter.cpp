// Which rows stay in the inbox list and how many rows each filter option
// would keep. Both run over every conversation on every inbox rebuild, so
// they read the rows in place and copy no strings per row.
#include "core/messaging/inbox_filter.h"

#include "core/messaging/lead_cooling.h"
#include "core/store/tavik_schema.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

// Every byte of the key, eight at a time, inline: the counters below hash a
// handful of short keys per row.
std::uint64_t inboxKeyHash(std::string_view key) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

// Counts per key under views of the rows' own strings, so a row costs a hash
// and a probe, never a string copy; the keys are copied once each at the end.
// Open addressing over one flat array, kept at most half full.
class InboxKeyCounts {
public:
    void add(std::string_view key) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        auto& slot = slotOf(key, inboxKeyHash(key));
        if (!slot.used) {
            slot.used = true;
            slot.key = key;
            ++used_;
        }
        ++slot.count;
    }

    void copyInto(std::map<std::string, std::int64_t>& out) const {
        for (const auto& slot : slots_)
            if (slot.used) out.emplace(std::string(slot.key), slot.count);
    }

private:
    struct Slot {
        std::string_view key;
        std::uint64_t hash = 0;
        std::int64_t count = 0;
        bool used = false;
    };

    Slot& slotOf(std::string_view key, std::uint64_t hash) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        while (slots_[i].used && (slots_[i].hash != hash || slots_[i].key != key)) i = (i + 1) & mask;
        auto& slot = slots_[i];
        slot.hash = hash;
        return slot;
    }

    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (const auto& slot : old)
            if (slot.used) slotOf(slot.key, slot.hash) = slot;
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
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

InboxFacets InboxFacets::compute(const std::vector<ThreadRowModel>& rows, double now) {
    InboxKeyCounts stageCounts, tagCounts, assigneeCounts;
    InboxFacets out;
    const auto& ord = InboxFilter::stageOrd();
    for (const auto& row : rows) {
        stageCounts.add(row.stage);
        for (const auto& tag : row.tagIds) tagCounts.add(tag);
        if (row.unread >= 1) ++out.unread;
        if (inboxWindowOpen(row, now)) ++out.openWindow;
        if (inboxQuietFor(row, now, kInboxQuietFacetSeconds)) ++out.quiet3;
        if (LeadCooling::isCooling(row, now, ord)) ++out.cooling;
        if (row.needsALook) ++out.needsALook;
        if (inboxRowUnassigned(row)) {
            ++out.unassigned;
        } else {
            if (!row.setterId.empty()) assigneeCounts.add(row.setterId);
            if (!row.closerId.empty() && row.closerId != row.setterId) assigneeCounts.add(row.closerId);
        }
    }
    stageCounts.copyInto(out.stage);
    tagCounts.copyInto(out.tag);
    assigneeCounts.copyInto(out.assignee);
    out.total = static_cast<std::int64_t>(rows.size());
    return out;
}

}  // namespace tavik
