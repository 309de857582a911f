#include "core/team/team_text.h"

namespace tavik {
std::string withoutStatus(std::string_view message) {
    std::size_t i = 0;
    while (i < message.size() && ((message[i] >= '0' && message[i] <= '9') || message[i] == ' ')) ++i;
    return std::string(message.substr(i));
}

}  // namespace tavik
