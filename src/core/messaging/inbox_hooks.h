#pragma once
// What the inbox asks of the layers above: forgetting what the assistant
// keeps about a lead whose conversation was archived, and the leads with a
// tag suggestion waiting for review. Each hook is empty until its layer installs
// it at start-up; the row queries then see no lead needing a look, and an
// archive notes in the health log that nothing was forgotten.
#include <functional>
#include <set>
#include <string>

namespace tavik {

struct InboxHooks {
    std::function<void(const std::string& person, const std::string& name, const std::string& handle)> forgetLead;
    std::function<std::set<std::string>()> peopleNeedingALook;

    static InboxHooks installed();
    static void install(InboxHooks hooks);
};

}  // namespace tavik
