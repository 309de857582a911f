#include "core/gateway/ai_usage_notice.h"

#include "core/net/url_error.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace tavik {
namespace {

constexpr const char* kDecodingDomain = "tavik.decoding";

[[noreturn]] void undecodable(const std::string& key, const char* why) {
    throw Error(kDecodingDomain, 1, "The AI allowance could not be read: \"" + key + "\" " + why + ".");
}

const nlohmann::json& required(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) undecodable(key, "is missing");
    return *it;
}

}  // namespace

AIUsageNotice::Allowance AIUsageNotice::Allowance::fromJson(const nlohmann::json& object) {
    if (!object.is_object()) throw Error(kDecodingDomain, 1, "The AI allowance could not be read: not an object.");
    Allowance a;
    const auto& state = required(object, "state");
    if (!state.is_string()) undecodable("state", "is not a string");
    a.state = state.get<std::string>();

    const auto& used = required(object, "usedPercent");
    if (used.is_number_unsigned() && used.get<unsigned long long>() > 9'000'000'000'000'000'000ULL) {
        undecodable("usedPercent", "is out of range");
    } else if (used.is_number_integer()) {
        a.usedPercent = used.get<long long>();
    } else if (used.is_number_float() && std::isfinite(used.get<double>()) &&
               used.get<double>() == std::trunc(used.get<double>()) && std::fabs(used.get<double>()) < 9.0e15) {
        a.usedPercent = static_cast<long long>(used.get<double>());
    } else {
        undecodable("usedPercent", "is not a whole number");
    }

    const auto& available = required(object, "aiAvailable");
    if (!available.is_boolean()) undecodable("aiAvailable", "is not a Boolean");
    a.aiAvailable = available.get<bool>();

    if (auto it = object.find("resetsAt"); it != object.end() && !it->is_null()) {
        if (!it->is_number()) undecodable("resetsAt", "is not a number");
        a.resetsAt = it->get<double>();
    }
    if (auto it = object.find("notice"); it != object.end() && !it->is_null()) {
        if (!it->is_string()) undecodable("notice", "is not a string");
        a.notice = it->get<std::string>();
    }
    return a;
}

std::string AIUsageNotice::decimalText(double value) {
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Plain digits in the range where they stay short, as the platform prints
    // a double; exponent form outside it.
    const bool plain = value == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

std::optional<AIUsageNotice> AIUsageNotice::workspace(const Allowance& allowance) {
    const auto& s = allowance.state;
    bool known = s == "available" || s == "warning" || s == "critical" || s == "exhausted";
    if (!known || allowance.usedPercent < 0 || allowance.usedPercent > 100)
        throw UrlError(UrlErrorCode::cannotParseResponse);
    if (s == "available" && allowance.aiAvailable) return std::nullopt;

    const bool limited = !allowance.aiAvailable;
    AIUsageNotice notice;
    notice.id =
        "workspace|" + s + "|" + (limited ? "true" : "false") + "|" + decimalText(allowance.resetsAt.value_or(0));
    if (!limited) {
        notice.title = "Your usage is running low";
        notice.canDismiss = s == "warning";
    } else {
        notice.title = "You\u2019ve reached your usage limit";
        notice.message = "You can still send and receive messages.";
        notice.canDismiss = false;
    }
    return notice;
}

}  // namespace tavik
