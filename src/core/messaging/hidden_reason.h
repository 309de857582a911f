#pragma once
// How one conversation kept out of the inbox is described in the list of
// hidden ones: the name it is listed under, the short reason label with its
// tone, and the line below the name.
#include "core/messaging/thread_query.h"

#include <string>

namespace tavik {

struct HiddenReason {
    // The label's colour: the faint text colour, or the `warn` stage tone.
    enum class Tone { faint, warn };

    std::string text;
    Tone tone = Tone::warn;
    bool operator==(const HiddenReason&) const = default;

    // "Excluded by you" for an excluded account; "Automation" when the reason
    // speaks of automation or a broadcast; "Judged as junk" otherwise.
    static HiddenReason of(const ThreadQuery::Hidden& row);
    // The display name, else the handle.
    static std::string title(const ThreadQuery::Hidden& row);
    // The handle with one leading "@" for an excluded account or a row
    // without a reason; the reason otherwise.
    static std::string secondLine(const ThreadQuery::Hidden& row);
};

}  // namespace tavik
