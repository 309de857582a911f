#include "core/messaging/inbox_saved_views_model.h"

#include "core/messaging/inbox_model.h"
#include "core/platform/graphemes.h"
#include "core/team/actor.h"
#include "core/util/utf8.h"

namespace tavik {

std::string InboxSavedViewsModel::title(const std::vector<InboxPreset>& views,
                                        const std::function<bool(const InboxPreset&)>& matches) {
    for (const InboxPreset& view : views)
        if (matches(view)) return view.name;
    return kDefaultTitle;
}

bool InboxSavedViewsModel::saveEnabled(const std::string& typed) {
    if (!Actor::rosterLoaded()) return false;
    // The typed text counts whole, so a trailing space already disables the
    // pill at the limit; Return still saves the trimmed name.
    return !utf8::trimmed(typed).empty() && graphemeCount(typed) <= InboxPresets::kNameLimit;
}

InboxSavedViewsModel::SaveResult InboxSavedViewsModel::save(InboxPresets& presets, const InboxModel& model,
                                                            const std::string& typed) {
    if (!Actor::rosterLoaded()) return SaveResult::waiting;
    if (presets.save(typed, model.filter(), model.grouping(), model.segment(), model.priorityQueue(), model.query()))
        return SaveResult::saved;
    const std::size_t length = graphemeCount(utf8::trimmed(typed));
    if (length == 0 || length > InboxPresets::kNameLimit) return SaveResult::badName;
    return Actor::rosterLoaded() ? SaveResult::failed : SaveResult::waiting;
}

std::optional<std::string> InboxSavedViewsModel::notice(SaveResult result) {
    if (result == SaveResult::badName) return std::string(kNameNotice);
    return std::nullopt;
}

bool InboxSavedViewsModel::offersUnassigned(const std::string& role) { return role == "owner" || role == "manager"; }

bool InboxSavedViewsModel::unassignedActive(const InboxFilter& filter) {
    return filter.assignee == std::string(InboxFilter::kUnassigned);
}

void InboxSavedViewsModel::toggleUnassigned(InboxModel& model) {
    if (unassignedActive(model.filter())) {
        InboxFilter filter = model.filter();
        filter.assignee.reset();
        model.setFilter(std::move(filter));
        return;
    }
    model.resetView();
    InboxFilter filter = model.filter();
    filter.assignee = InboxFilter::kUnassigned;
    model.setFilter(std::move(filter));
}

}  // namespace tavik
