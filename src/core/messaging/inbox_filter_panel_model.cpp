#include "core/messaging/inbox_filter_panel_model.h"

#include "core/messaging/search_fold.h"
#include "core/store/tavik_schema.h"
#include "core/team/team_member.h"
#include "core/util/utf8.h"

#include <utility>

namespace tavik {
namespace {

std::int64_t facetCount(const std::map<std::string, std::int64_t>& counts, const std::string& key) {
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

template <typename T>
void toggleIn(std::set<T>& set, const T& value) {
    if (!set.erase(value)) set.insert(value);
}

}  // namespace

FilterRowSpec InboxFilterPanelModel::quick(Quick which, const InboxFilter& filter, const InboxFacets& facets) {
    switch (which) {
        case Quick::unread:
            return {"", "Unread only", facets.unread, std::nullopt, filter.unreadOnly};
        case Quick::openWindow:
            return {"", "Reply window still open", facets.openWindow, std::nullopt, filter.openWindowOnly};
        case Quick::needsALook:
            return {"", "Tavik needs you", facets.needsALook, std::nullopt, filter.needsALookOnly};
        case Quick::cooling:
            return {"", "Going cold", facets.cooling, std::nullopt, filter.coolingOnly};
        case Quick::quiet3:
            return {"", "No reply in 3+ days", facets.quiet3, std::nullopt, filter.quietDays.has_value()};
    }
    return {};
}

InboxFilter InboxFilterPanelModel::flip(InboxFilter filter, Quick which) {
    switch (which) {
        case Quick::unread:
            filter.unreadOnly = !filter.unreadOnly;
            break;
        case Quick::openWindow:
            filter.openWindowOnly = !filter.openWindowOnly;
            break;
        case Quick::needsALook:
            filter.needsALookOnly = !filter.needsALookOnly;
            break;
        case Quick::cooling:
            filter.coolingOnly = !filter.coolingOnly;
            break;
        case Quick::quiet3:
            filter.quietDays = filter.quietDays ? std::nullopt : std::optional<std::int64_t>(kQuietDays);
            break;
    }
    return filter;
}

std::vector<FilterRowSpec> InboxFilterPanelModel::stages(const InboxFilter& filter, const InboxFacets& facets) {
    std::vector<FilterRowSpec> rows;
    for (const TavikSchema::Stage& stage : TavikSchema::stages())
        rows.push_back({stage.key, stage.label, facetCount(facets.stage, stage.key), StageStyle::tone(stage.key),
                        filter.stages.count(stage.key) > 0});
    return rows;
}

InboxFilter InboxFilterPanelModel::toggleStage(InboxFilter filter, const std::string& key) {
    toggleIn(filter.stages, key);
    return filter;
}

std::vector<FilterRowSpec> InboxFilterPanelModel::assignees(const std::vector<TeamMember>& members,
                                                            const InboxFilter& filter, const InboxFacets& facets) {
    std::vector<FilterRowSpec> rows;
    if (members.empty()) return rows;
    rows.push_back({InboxFilter::kUnassigned, "Nobody", facets.unassigned, std::nullopt,
                    filter.assignee == InboxFilter::kUnassigned});
    for (const TeamMember& member : members)
        rows.push_back({member.id, member.name, facetCount(facets.assignee, member.id), std::nullopt,
                        filter.assignee == member.id});
    return rows;
}

InboxFilter InboxFilterPanelModel::chooseAssignee(InboxFilter filter, const std::string& id) {
    if (filter.assignee == id)
        filter.assignee.reset();
    else
        filter.assignee = id;
    return filter;
}

std::vector<FilterRowSpec> InboxFilterPanelModel::tags(const std::vector<TagRecord>& catalogue,
                                                       const InboxFilter& filter, const InboxFacets& facets) {
    std::vector<FilterRowSpec> rows;
    rows.reserve(catalogue.size());
    for (const TagRecord& tag : catalogue)
        rows.push_back(
            {tag.id, tag.label, facetCount(facets.tag, tag.id), std::nullopt, filter.tagIds.count(tag.id) > 0});
    return rows;
}

InboxFilter InboxFilterPanelModel::toggleTag(InboxFilter filter, const std::string& id) {
    toggleIn(filter.tagIds, id);
    return filter;
}

std::string InboxFilterPanelModel::countLine(std::size_t listed, std::int64_t total) {
    return std::to_string(listed) + " of " + std::to_string(total);
}

std::optional<std::string> InboxFilterPanelModel::chosenView(const std::vector<InboxPreset>& views,
                                                             const std::function<bool(const InboxPreset&)>& matches) {
    for (const InboxPreset& view : views)
        if (matches(view)) return view.id;
    return std::nullopt;
}

std::string InboxFilterPanelModel::buttonTooltip(int count) {
    if (count < 1) return "Filter the list";
    return std::to_string(count) + (count == 1 ? " filter on" : " filters on");
}

std::string InboxBulkBarModel::countText(std::size_t marked) { return std::to_string(marked) + " selected"; }

std::vector<std::pair<std::string, std::string>> InboxBulkBarModel::stageItems() {
    std::vector<std::pair<std::string, std::string>> items;
    for (const TavikSchema::Stage& stage : TavikSchema::stages()) items.emplace_back(stage.key, stage.label);
    return items;
}

std::vector<InboxBulkBarModel::SetterItem> InboxBulkBarModel::setterItems(const std::vector<TeamMember>& members) {
    std::vector<SetterItem> items;
    for (const TeamMember& member : members) items.push_back({member.name, member.id});
    if (!members.empty()) items.push_back({});
    items.push_back({"Unassign setter", std::nullopt});
    return items;
}

std::vector<TagRecord> InboxBulkBarModel::pickerMatches(const std::vector<TagRecord>& catalogue,
                                                        const std::string& query) {
    const std::string needle = SearchFold::fold(utf8::trimmed(query));
    if (needle.empty()) return catalogue;
    std::vector<TagRecord> found;
    for (const TagRecord& tag : catalogue)
        if (SearchFold::contains(SearchFold::fold(tag.label), needle)) found.push_back(tag);
    return found;
}

std::optional<std::string> InboxBulkBarModel::submitted(const std::string& query) {
    std::string text = utf8::trimmed(query);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace tavik
