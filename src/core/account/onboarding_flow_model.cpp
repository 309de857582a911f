#include "core/account/onboarding_flow_model.h"

#include "core/util/ascii.h"

#include <algorithm>

namespace tavik {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool OnboardingFlowModel::validEmail(const std::string& email) {
    auto first = std::find_if_not(email.begin(), email.end(), isSpace);
    auto last = std::find_if_not(email.rbegin(), email.rend(), isSpace).base();
    if (first >= last) return false;
    const std::string text = asciiLower(std::string(first, last));
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    auto characters =
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters >= 255) return false;
    if (std::any_of(text.begin(), text.end(), isSpace)) return false;
    auto at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) != std::string::npos) return false;
    const std::string name = text.substr(0, at), domain = text.substr(at + 1);
    if (name.empty()) return false;
    return domain.find('.') != std::string::npos && domain.front() != '.' && domain.back() != '.';
}

}  // namespace tavik
