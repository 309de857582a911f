// Dividing the (already filtered) inbox list into titled groups. Rows are
// bucketed and sorted as shared handles; no row is copied.
#include "core/messaging/inbox_grouping.h"

#include "core/store/tavik_schema.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace tavik {
namespace {

using InboxRowRefs = std::vector<ThreadRowRef>;

// A missing time sorts after every present one; so does a time that is not
// a number, which would otherwise break the sort's ordering.
double inboxSortTime(const std::optional<double>& at) {
    if (!at || std::isnan(*at)) return std::numeric_limits<double>::max();
    return *at;
}

// Earliest first; rows with equal or missing times keep their order.
void inboxSortByTime(InboxRowRefs& refs, std::optional<double> ThreadRowModel::*field) {
    std::stable_sort(refs.begin(), refs.end(), [field](const ThreadRowRef& a, const ThreadRowRef& b) {
        return inboxSortTime((*a).*field) < inboxSortTime((*b).*field);
    });
}

// Oldest first, ties by row id.
void inboxSortByTimeThenId(InboxRowRefs& refs, std::optional<double> ThreadRowModel::*field) {
    std::stable_sort(refs.begin(), refs.end(), [field](const ThreadRowRef& a, const ThreadRowRef& b) {
        const double ta = inboxSortTime((*a).*field), tb = inboxSortTime((*b).*field);
        if (ta != tb) return ta < tb;
        return a->id < b->id;
    });
}

std::vector<InboxGroup> inboxGroupsByPriority(const std::vector<ThreadRowRef>& rows) {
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

std::vector<InboxGroup> inboxGroupsByStage(const std::vector<ThreadRowRef>& rows) {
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

// Where a row goes when the list is grouped by reply urgency, and the order
// inside that group: the stable sorts above, over rows that arrive in list
// order, are these orders with the list order as the last tie-break.
struct InboxUrgencyPlace {
    const char* id;
    const char* title;
    std::optional<StageTone> tone;
    int rank;
};

InboxUrgencyPlace inboxUrgencyPlace(const ThreadRowModel& row) {
    switch (row.urgency.value()) {
        case Urgency::expiring:
            return {"expiring", "Expiring within the hour", StageTone::cold, 0};
        case Urgency::closing:
            return {"closing", "Closing today", StageTone::warn, 1};
        case Urgency::due:
            if (row.quietSince) return {"quiet", "Gone quiet", StageTone::warn, 3};
            return {"due", "Waiting on your reply", StageTone::booked, 2};
        case Urgency::resting:
        default:
            return {"resting", "Resting", std::nullopt, 4};
    }
}

bool inboxUrgencyBefore(int rank, const ThreadRowModel& a, const ThreadRowModel& b) {
    const auto timeThenId = [&](std::optional<double> ThreadRowModel::*field, bool byId) -> std::optional<bool> {
        const double ta = inboxSortTime(a.*field), tb = inboxSortTime(b.*field);
        if (ta != tb) return ta < tb;
        if (byId && a.id != b.id) return a.id < b.id;
        return std::nullopt;
    };
    std::optional<bool> decided;
    if (rank <= 1) decided = timeThenId(&ThreadRowModel::windowExpiresAt, false);
    if (rank == 2) decided = timeThenId(&ThreadRowModel::lastInboundAt, true);
    if (rank == 3) decided = timeThenId(&ThreadRowModel::quietSince, true);
    return decided ? *decided : InboxListOrder::before(a, b);
}

std::optional<std::size_t> inboxSchemaStageIndex(std::string_view key) {
    const auto& stages = TavikSchema::stages();
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (stages[i].key == key) return i;
    return std::nullopt;
}

// The groups' order key: an urgency rank, a schema stage's place, or (for a
// stage the schema does not know) after all of those.
int inboxGroupRank(InboxGrouping by, const InboxGroup& group) {
    if (by == InboxGrouping::priority) {
        static const std::array<std::string_view, 5> order{"expiring", "closing", "due", "quiet", "resting"};
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == group.id) return static_cast<int>(i);
        return 5;
    }
    const auto index = inboxSchemaStageIndex(group.id);
    return index ? static_cast<int>(*index) : std::numeric_limits<int>::max();
}

// A new group for the row when grouped by `by` (priority or stage).
InboxGroup inboxGroupFor(const ThreadRowModel& row, InboxGrouping by) {
    if (by == InboxGrouping::priority) {
        const auto place = inboxUrgencyPlace(row);
        return InboxGroup{place.id, place.title, {}, place.tone};
    }
    if (auto index = inboxSchemaStageIndex(row.stage)) {
        const auto& stage = TavikSchema::stages()[*index];
        return InboxGroup{stage.key, stage.label, {}, StageStyle::tone(stage.key)};
    }
    return InboxGroup{row.stage, inboxCapitalisedKey(row.stage), {}, std::nullopt};
}

std::string inboxGroupIdFor(const ThreadRowModel& row, InboxGrouping by) {
    if (by == InboxGrouping::priority) return inboxUrgencyPlace(row).id;
    if (by == InboxGrouping::stage) return row.stage;
    return "all";
}

// The place of `row` among a group's rows under the group's order.
std::vector<ThreadRowRef>::iterator inboxPlaceInGroup(std::vector<ThreadRowRef>& rows, const ThreadRowModel& row,
                                                      InboxGrouping by) {
    const int rank = by == InboxGrouping::priority ? inboxUrgencyPlace(row).rank : 4;
    return std::lower_bound(rows.begin(), rows.end(), row, [rank](const ThreadRowRef& a, const ThreadRowModel& b) {
        return inboxUrgencyBefore(rank, *a, b);
    });
}

// Stages the schema does not know are listed in the order their first rows
// come in the list.
void inboxOrderUnknownStages(std::vector<InboxGroup>& groups) {
    auto firstUnknown = std::find_if(groups.begin(), groups.end(), [](const InboxGroup& g) {
        return inboxGroupRank(InboxGrouping::stage, g) == std::numeric_limits<int>::max();
    });
    std::stable_sort(firstUnknown, groups.end(), [](const InboxGroup& a, const InboxGroup& b) {
        return InboxListOrder::before(*a.rows.front(), *b.rows.front());
    });
}

}  // namespace

bool InboxGroup::operator==(const InboxGroup& other) const {
    return id == other.id && title == other.title && tone == other.tone &&
           std::equal(rows.begin(), rows.end(), other.rows.begin(), other.rows.end(),
                      [](const ThreadRowRef& a, const ThreadRowRef& b) { return a == b || *a == *b; });
}

std::vector<InboxGroup> InboxGrouper::build(const std::vector<ThreadRowRef>& rows, InboxGrouping by, double /*now*/) {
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

bool InboxGrouper::remove(std::vector<InboxGroup>& groups, const ThreadRowModel& row, InboxGrouping by) {
    const std::string id = inboxGroupIdFor(row, by);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const InboxGroup& g) { return g.id == id; });
    if (group == groups.end()) return false;
    auto at = inboxPlaceInGroup(group->rows, row, by);
    if (at == group->rows.end() || (*at)->threadId != row.threadId) return false;
    const bool wasFirst = at == group->rows.begin();
    group->rows.erase(at);
    if (by == InboxGrouping::recent) return true;
    if (group->rows.empty()) {
        groups.erase(group);
    } else if (by == InboxGrouping::stage && wasFirst) {
        inboxOrderUnknownStages(groups);
    }
    return true;
}

void InboxGrouper::insert(std::vector<InboxGroup>& groups, const ThreadRowRef& row, InboxGrouping by) {
    if (by == InboxGrouping::recent) {
        if (groups.empty()) groups.push_back(InboxGroup{"all", "", {}, std::nullopt});
        auto& rows = groups.front().rows;
        rows.insert(inboxPlaceInGroup(rows, *row, by), row);
        return;
    }
    const std::string id = inboxGroupIdFor(*row, by);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const InboxGroup& g) { return g.id == id; });
    if (group == groups.end()) {
        InboxGroup fresh = inboxGroupFor(*row, by);
        const int rank = inboxGroupRank(by, fresh);
        auto place = std::find_if(groups.begin(), groups.end(),
                                  [&](const InboxGroup& g) { return inboxGroupRank(by, g) > rank; });
        if (rank == std::numeric_limits<int>::max()) place = groups.end();
        group = groups.insert(place, std::move(fresh));
    }
    auto at = inboxPlaceInGroup(group->rows, *row, by);
    const bool first = at == group->rows.begin();
    group->rows.insert(at, row);
    if (by == InboxGrouping::stage && first) inboxOrderUnknownStages(groups);
}

}  // namespace tavik
