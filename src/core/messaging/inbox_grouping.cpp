// Dividing the (already filtered) inbox list into titled groups. Rows are
// bucketed and sorted as shared handles; no row is copied.
#include "core/messaging/inbox_grouping.h"

#include "core/store/tavik_schema.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace tavik {
namespace {

using InboxRowRefs = std::vector<ThreadRow>;

// A missing time sorts after every present one; so does a time that is not
// a number, which would otherwise break the sort's ordering.
double inboxSortTime(const std::optional<double>& at) {
    if (!at || std::isnan(*at)) return std::numeric_limits<double>::max();
    return *at;
}

// Earliest first; rows with equal or missing times keep their order.
void inboxSortByTime(InboxRowRefs& refs, std::optional<double> ThreadRowModel::*field) {
    std::stable_sort(refs.begin(), refs.end(), [field](const ThreadRow& a, const ThreadRow& b) {
        return inboxSortTime((*a).*field) < inboxSortTime((*b).*field);
    });
}

// Oldest first, ties by row id.
void inboxSortByTimeThenId(InboxRowRefs& refs, std::optional<double> ThreadRowModel::*field) {
    std::stable_sort(refs.begin(), refs.end(), [field](const ThreadRow& a, const ThreadRow& b) {
        const double ta = inboxSortTime((*a).*field), tb = inboxSortTime((*b).*field);
        if (ta != tb) return ta < tb;
        return a->id < b->id;
    });
}

std::vector<InboxGroup> inboxGroupsByPriority(const std::vector<ThreadRow>& rows) {
    InboxRowRefs expiring, closing, due, quiet, resting;
    for (const auto& row : rows) {
        switch (row->urgency.value()) {
            case Urgency::expiring:
                expiring.push_back(row);
                break;
            case Urgency::closing:
                closing.push_back(row);
                break;
            case Urgency::due:
                (row->quietSince ? quiet : due).push_back(row);
                break;
            case Urgency::resting:
            default:
                resting.push_back(row);
                break;
        }
    }
    inboxSortByTime(expiring, &ThreadRowModel::windowExpiresAt);
    inboxSortByTime(closing, &ThreadRowModel::windowExpiresAt);
    inboxSortByTimeThenId(due, &ThreadRowModel::lastInboundAt);
    inboxSortByTimeThenId(quiet, &ThreadRowModel::quietSince);

    std::vector<InboxGroup> groups;
    const auto add = [&groups](const char* id, const char* title, InboxRowRefs& refs, std::optional<StageTone> tone) {
        if (!refs.empty()) groups.push_back(InboxGroup{id, title, std::move(refs), tone});
    };
    add("expiring", "Expiring within the hour", expiring, StageTone::cold);
    add("closing", "Closing today", closing, StageTone::warn);
    add("due", "Waiting on your reply", due, StageTone::booked);
    add("quiet", "Gone quiet", quiet, StageTone::warn);
    add("resting", "Resting", resting, std::nullopt);
    return groups;
}

bool inboxWordBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "custom_stage" → "Custom_stage", "late FOLLOW up" → "Late Follow Up".
// Letters outside ASCII keep their case.
std::string inboxCapitalisedKey(std::string_view key) {
    std::string out(key);
    bool wordStart = true;
    for (char& c : out) {
        if (inboxWordBreak(c)) {
            wordStart = true;
            continue;
        }
        if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!wordStart && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        wordStart = false;
    }
    return out;
}

std::vector<InboxGroup> inboxGroupsByStage(const std::vector<ThreadRow>& rows) {
    // Buckets in the order their keys first appear, found through a view of
    // the row's own key.
    std::unordered_map<std::string_view, std::size_t> bucketOf;
    std::vector<std::string_view> keys;
    std::vector<InboxRowRefs> buckets;
    for (const auto& row : rows) {
        auto [at, added] = bucketOf.try_emplace(row->stage, buckets.size());
        if (added) {
            keys.push_back(row->stage);
            buckets.emplace_back();
        }
        buckets[at->second].push_back(row);
    }

    // The schema's stages in pipeline order, then the keys it does not know,
    // in the order they first appear.
    std::vector<InboxGroup> groups;
    groups.reserve(buckets.size());
    std::vector<bool> placed(buckets.size(), false);
    for (const auto& stage : TavikSchema::stages()) {
        const auto found = bucketOf.find(stage.key);
        if (found == bucketOf.end() || placed[found->second]) continue;
        placed[found->second] = true;
        groups.push_back(
            InboxGroup{stage.key, stage.label, std::move(buckets[found->second]), StageStyle::tone(stage.key)});
    }
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if (!placed[i])
            groups.push_back(
                InboxGroup{std::string(keys[i]), inboxCapitalisedKey(keys[i]), std::move(buckets[i]), std::nullopt});
    }
    return groups;
}

}  // namespace

bool InboxGroup::operator==(const InboxGroup& other) const {
    return id == other.id && title == other.title && tone == other.tone &&
           std::equal(rows.begin(), rows.end(), other.rows.begin(), other.rows.end(),
                      [](const ThreadRow& a, const ThreadRow& b) { return a == b || *a == *b; });
}

std::vector<InboxGroup> InboxGrouper::build(const std::vector<ThreadRow>& rows, InboxGrouping by, double /*now*/) {
    switch (by) {
        case InboxGrouping::priority:
            return inboxGroupsByPriority(rows);
        case InboxGrouping::stage:
            return inboxGroupsByStage(rows);
        case InboxGrouping::recent:
        default:
            return {InboxGroup{"all", "", rows, std::nullopt}};
    }
}

}  // namespace tavik
