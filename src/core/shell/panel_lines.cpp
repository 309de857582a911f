#include "core/shell/panel_lines.h"

#include <algorithm>
#include <cmath>

namespace tavik {

ReplyWindowLine replyWindowLine(double expiresAt, double now) {
    if (!(now < expiresAt)) return {false, "The 24-hour reply window has closed"};
    const double left = expiresAt - now;
    if (left < 3600) {
        const auto minutes = std::max<long long>(1, static_cast<long long>(std::floor(left / 60)));
        return {true, std::to_string(minutes) + " minutes left to reply"};
    }
    const auto hours = static_cast<long long>(std::floor(left / 3600));
    return {true, std::to_string(hours) + " hours left to reply"};
}

std::string WhenShownRule::key(const std::string& id, std::optional<bool> released) {
    return id + (released != false ? "|v" : "|h");
}

bool WhenShownRule::update(const std::string& id, std::optional<bool> released) {
    std::string next = key(id, released);
    if (last_ == next) return false;
    last_ = std::move(next);
    return released != false;
}

std::optional<std::string> handleToSubmit(const std::string& typed) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (std::all_of(typed.begin(), typed.end(), blank)) return std::nullopt;
    return typed;
}

std::string shownHandle(const std::string& handle) {
    const auto first = handle.find_first_not_of('@');
    if (first == std::string::npos) return "@";
    const auto last = handle.find_last_not_of('@');
    return "@" + handle.substr(first, last - first + 1);
}

}  // namespace tavik
