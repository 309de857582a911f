#pragma once
// The suggested next step for a signal the assistant tagged on a lead: a
// short title and one sentence of guidance. The inbox row's chip help, the
// signal popover and the suggested replies all ask the same fixed table.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

struct SignalAction {
    std::string title;
    std::string guidance;

    // The action for a tag id, matched exactly (case and blanks count);
    // nothing for any id the table does not name.
    static std::optional<SignalAction> forTag(std::string_view tagId);

    bool operator==(const SignalAction&) const = default;
};

}  // namespace tavik
