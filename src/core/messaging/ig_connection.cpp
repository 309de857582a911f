#include "core/messaging/ig_connection.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tavik {
namespace {

using json = nlohmann::json;

constexpr double kDayMs = 86'400'000.0;

void take(const json& reply, const char* key, bool& field) {
    auto it = reply.find(key);
    if (it != reply.end() && it->is_boolean()) field = it->get<bool>();
}

void take(const json& reply, const char* key, std::string& field) {
    auto it = reply.find(key);
    if (it != reply.end() && it->is_string()) field = it->get<std::string>();
}

void take(const json& reply, const char* key, std::optional<double>& field) {
    auto it = reply.find(key);
    if (it != reply.end() && it->is_number()) field = it->get<double>();
}

}  // namespace

IGConnection IGConnection::parse(const json& reply) {
    IGConnection c;
    if (!reply.is_object()) return c;
    take(reply, "connected", c.connected);
    take(reply, "configured", c.configured);
    take(reply, "reconnectRequired", c.reconnectRequired);
    take(reply, "igId", c.igId);
    take(reply, "username", c.username);
    take(reply, "name", c.name);
    take(reply, "avatar", c.avatar);
    take(reply, "accountType", c.accountType);
    take(reply, "scopes", c.scopes);
    take(reply, "subscribed", c.subscribed);
    take(reply, "subscribedFields", c.subscribedFields);
    take(reply, "connectedAt", c.connectedAt);
    take(reply, "expiresAt", c.expiresAt);
    return c;
}

bool IGConnection::readyForInbox(const Clock& clock) const {
    if (!connected || !subscribed) return false;
    if (scopes.find(kMessagingScope) == std::string::npos) return false;
    if (reconnectRequired) return false;
    return !expiresAt || *expiresAt > clock.now() * 1000.0;
}

std::optional<std::int64_t> IGConnection::daysLeft(const Clock& clock) const {
    if (!expiresAt) return std::nullopt;
    const double days = std::trunc((*expiresAt - clock.now() * 1000.0) / kDayMs);
    // Held inside the 64-bit range before the conversion, which is undefined
    // beyond it (and for a NaN).
    if (!(days > 0)) return 0;
    constexpr double kLargest = 9'223'372'036'854'774'784.0;  // the largest double below 2^63
    if (days >= kLargest) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(days);
}

}  // namespace tavik
