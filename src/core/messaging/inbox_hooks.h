#pragma once
// What the inbox asks of the layers above: forgetting what the assistant
// keeps about a lead whose conversation was archived, the leads with a tag
// suggestion waiting for review, the refresh of this computer's registration
// for server notifications, and the new-message alerts over freshly built
// rows. Each hook is empty until its layer installs it at start-up; the row
// queries then see no lead needing a look, an archive notes in the health
// log that nothing was forgotten, and no registration or alert runs.
#include "core/messaging/thread_row_model.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

struct InboxHooks {
    std::function<void(const std::string& person, const std::string& name, const std::string& handle)> forgetLead;
    std::function<std::set<std::string>()> peopleNeedingALook;
    // Runs off the main thread; never throws.
    std::function<void()> refreshNotifications;
    // On the main thread, with the rows of a build that changed something.
    std::function<void(const std::vector<ThreadRowRef>& rows, double now)> alerts;

    static InboxHooks installed();
    static void install(InboxHooks hooks);
};

}  // namespace tavik
