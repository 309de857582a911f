#pragma once
// The decisions of the inbox's saved-views row, apart from drawing: the
// button's title, when the Save pill may be pressed, what a save attempt
// came to, and the "Unassigned" toggle. Names are measured in user-perceived
// characters, as the views store measures them.
//
// Saved views belong to the current member, who is only known once the
// roster has loaded: until then nothing may be saved, whatever the name.
// Main thread only, like the inbox model.
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_presets.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class InboxModel;

struct InboxSavedViewsModel {
    static constexpr const char* kDefaultTitle = "Saved views";
    static constexpr const char* kNameNotice = "Choose a name of 1\u201348 characters.";

    // The name of the first view, in list order, that the inbox matches;
    // "Saved views" when none does or nothing is listed yet.
    static std::string title(const std::vector<InboxPreset>& views,
                             const std::function<bool(const InboxPreset&)>& matches);

    // The pill's rule: the roster has loaded, the trimmed name is not empty
    // and the name as typed is at most 48 characters long.
    static bool saveEnabled(const std::string& typed);

    enum class SaveResult {
        saved,
        badName,  // the trimmed name is empty or too long
        waiting,  // the roster has not loaded yet
        failed,   // the store could not keep it
    };
    // Saves the inbox as it is under `typed` (the store trims it).
    static SaveResult save(InboxPresets& presets, const InboxModel& model, const std::string& typed);
    // The words shown under the panel after an attempt, if any: only a
    // name the store refuses is the user's to mend.
    static std::optional<std::string> notice(SaveResult result);

    // Owners and managers get the "Unassigned" toggle.
    static bool offersUnassigned(const std::string& role);
    static bool unassignedActive(const InboxFilter& filter);
    // Off: clears only the assignee. On: the default view first, then the
    // conversations nobody has.
    static void toggleUnassigned(InboxModel& model);
};

}  // namespace tavik
