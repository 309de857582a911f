#pragma once
// The reason line of a row in the priority view: a short reason, the reply
// window's remaining time when it matters, and a longer explanation. The
// inbox's build pass makes one for every priority row.
#include <optional>
#include <string>

namespace tavik {

struct InboxPriorityContext {
    std::string reason;
    std::optional<std::string> window;
    std::string explanation;

    bool operator==(const InboxPriorityContext&) const = default;
};

}  // namespace tavik
