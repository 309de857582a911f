#pragma once
// The status of the workspace's Instagram business account as the service
// reports it on "/ig/status": whether an account is linked, whether the
// service has Instagram set up, the account's identity, its permission scopes
// and webhook subscription, and when its access expires.
//
// `readyForInbox` is the one readiness rule: every screen that lets the inbox
// or the automations run on the link asks it.
#include "core/util/clock.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavik {

struct IGConnection {
    static constexpr const char* kMessagingScope = "instagram_business_manage_messages";

    bool connected = false;
    bool configured = true;
    bool reconnectRequired = false;
    std::string igId;
    std::string username;
    std::string name;
    std::string avatar;
    std::string accountType;
    std::string scopes;
    bool subscribed = false;
    std::string subscribedFields;
    int windowHours = 24;               // never read from a reply
    std::optional<double> connectedAt;  // as received
    std::optional<double> expiresAt;    // milliseconds since 1970

    bool operator==(const IGConnection&) const = default;

    // The status a reply object describes. Each field takes its key's value
    // only when that value has the field's JSON kind; anything else (a
    // missing key, a string where a number belongs) gives the default. A
    // reply that is not an object gives the default status.
    static IGConnection parse(const nlohmann::json& reply);

    // Connected, subscribed, the messaging scope granted, no reconnect asked
    // and not expired at `clock`'s time (a status that expires exactly now is
    // not ready).
    bool readyForInbox(const Clock& clock = Clock::system()) const;
    // Whole days until `expiresAt`, 0 once it has passed; none without an
    // expiry. A day count beyond the 64-bit range is held at its largest.
    std::optional<std::int64_t> daysLeft(const Clock& clock = Clock::system()) const;
};

}  // namespace tavik
