#pragma once
// The vocabulary of product telemetry and the two allow-lists everything that
// leaves the machine passes: event names, and property names with their
// values. Exception reports lose source text, variables, registers and memory
// and keep file names without folders.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

enum class ProductEvent {
    appOpened,
    screenViewed,
    signIn,
    signOut,
    conversationOpened,
    messageSent,
    scheduledMessage,
    leadOpened,
    stageChanged,
    followUpSet,
    archived,
    leadHidden,
    tavikAsked,
    tavikAction,
    revenueOpened,
    teamMessageSent,
    instagramConnectStarted,
    instagramConnected,
    notificationOpened,
    inboxSyncCompleted,
    draftRequested,
    draftGenerated,
    draftFailed,
    draftInserted,
    draftSent,
    messageSucceeded,
    messageFailed,
    workflowFailed,
};

std::string_view rawValue(ProductEvent event);
std::optional<ProductEvent> productEventNamed(std::string_view name);
const std::array<ProductEvent, 28>& allProductEvents();

class ProductTelemetryFields {
public:
    // The screen names that may be reported; anything else is "Other".
    static const std::array<const char*, 15>& screens();
    static std::string screenName(const std::string& name);

    // The property allow-list: only known keys with known values survive.
    static nlohmann::json clean(const nlohmann::json& properties);
    // Strips an exception report of everything but its shape and file names.
    static nlohmann::json safeException(const nlohmann::json& value);
    // The before-send filter of every outgoing event ({"event", "properties"});
    // nothing when the event must not be sent.
    static std::optional<nlohmann::json> beforeSend(const nlohmann::json& event);
};

}  // namespace tavik
