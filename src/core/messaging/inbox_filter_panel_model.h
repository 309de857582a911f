#pragma once
// What the inbox filter panel and the bulk bar list, and what each of their
// controls does to the inbox filter. The panel counts nothing itself: every
// number comes from the facets of the model's last build. Pure functions of
// their arguments, so the panel's rules are checked without a display.
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/inbox_presets.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/stage_tone.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct TeamMember;

// One line of the panel: a condition, a stage, an assignee or a tag.
struct FilterRowSpec {
    std::string key;  // the stage key, member id or tag id; empty for the rest
    std::string label;
    std::int64_t count = 0;
    std::optional<StageTone> tone;
    bool on = false;
    bool operator==(const FilterRowSpec&) const = default;
};

struct InboxFilterPanelModel {
    // The five quick conditions, in the panel's order.
    enum class Quick { unread, openWindow, needsALook, cooling, quiet3 };
    static constexpr std::array<Quick, 5> kQuick{Quick::unread, Quick::openWindow, Quick::needsALook, Quick::cooling,
                                                 Quick::quiet3};
    // The groupings the panel offers; the priority grouping belongs to the
    // priority tabs.
    static constexpr std::array<InboxGrouping, 2> kArrange{InboxGrouping::recent, InboxGrouping::stage};
    static constexpr std::int64_t kQuietDays = 3;

    static FilterRowSpec quick(Quick which, const InboxFilter& filter, const InboxFacets& facets);
    // Flips one condition; "No reply in 3+ days" sets 3 days, or clears
    // whatever number of days was set.
    static InboxFilter flip(InboxFilter filter, Quick which);

    // The 13 built-in stages in pipeline order, whatever the stage table holds.
    static std::vector<FilterRowSpec> stages(const InboxFilter& filter, const InboxFacets& facets);
    static InboxFilter toggleStage(InboxFilter filter, const std::string& key);

    // "Nobody" first, then each member in roster order; empty without members.
    static std::vector<FilterRowSpec> assignees(const std::vector<TeamMember>& members, const InboxFilter& filter,
                                                const InboxFacets& facets);
    // Chooses the assignee, or clears it when it is the one chosen.
    static InboxFilter chooseAssignee(InboxFilter filter, const std::string& id);

    static std::vector<FilterRowSpec> tags(const std::vector<TagRecord>& catalogue, const InboxFilter& filter,
                                           const InboxFacets& facets);
    static InboxFilter toggleTag(InboxFilter filter, const std::string& id);

    // "12 of 40": the rows listed now, of the segment's conversations.
    static std::string countLine(std::size_t listed, std::int64_t total);
    // The first view the inbox matches now; when several match the earliest wins.
    static std::optional<std::string> chosenView(const std::vector<InboxPreset>& views,
                                                 const std::function<bool(const InboxPreset&)>& matches);
    // "Save this view" stands while a condition is on and no view matches.
    static bool offersSave(const InboxFilter& filter, bool anyViewMatches) { return filter.isOn() && !anyViewMatches; }
    // The search field's filter button: "Filter the list", "1 filter on", "3 filters on".
    static std::string buttonTooltip(int count);
};

// The bulk bar and its tag picker.
struct InboxBulkBarModel {
    static std::string countText(std::size_t marked);
    // Every built-in stage as (key, label), in pipeline order.
    static std::vector<std::pair<std::string, std::string>> stageItems();

    struct SetterItem {
        std::string title;                    // empty: the divider
        std::optional<std::string> memberId;  // none: unassign
        bool operator==(const SetterItem&) const = default;
    };
    // Each member, a divider when there is one, then "Unassign setter".
    static std::vector<SetterItem> setterItems(const std::vector<TeamMember>& members);

    // The catalogue's tags whose label holds the trimmed query, ignoring case
    // and diacritics, in catalogue order; everything for an empty query.
    static std::vector<TagRecord> pickerMatches(const std::vector<TagRecord>& catalogue, const std::string& query);
    // What Return applies: the trimmed query, or nothing when blank.
    static std::optional<std::string> submitted(const std::string& query);
};

}  // namespace tavik
