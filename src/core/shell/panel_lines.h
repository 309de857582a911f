#pragma once
// The rules of the small lines in a lead panel's header and on its team tab:
// the reply-window countdown, the once-per-key action of a tab shown to the
// user, the typed handle and the handle as shown. Plain functions and one
// small value; the widgets in ui/shell draw them.
#include <optional>
#include <string>

namespace tavik {

// The countdown of the 24-hour reply window at `now` (both epoch seconds).
struct ReplyWindowLine {
    bool open = false;  // a live dot while open, grey once closed
    std::string text;
    bool operator==(const ReplyWindowLine&) const = default;
};
ReplyWindowLine replyWindowLine(double expiresAt, double now);

// Runs an action once each time its key changes while the surrounding room
// is released to the user: on the first release, for each new id while
// released, and again after each spell of being hidden. Absent counts as
// released.
class WhenShownRule {
public:
    // `id` followed by "|v" (released or absent) or "|h" (hidden).
    static std::string key(const std::string& id, std::optional<bool> released);
    // Takes the current id and room flag; answers whether the action runs now.
    bool update(const std::string& id, std::optional<bool> released);

private:
    std::optional<std::string> last_;
};

// The handle to hand over: the text as typed, or nothing when only spaces and
// tabs were typed.
std::optional<std::string> handleToSubmit(const std::string& typed);

// A stored handle as the header shows it: every "@" at either end removed,
// then one "@" in front.
std::string shownHandle(const std::string& handle);

}  // namespace tavik
