#include "core/messaging/delivery_state.h"

#include <array>
#include <utility>

namespace tavik {
namespace {

constexpr std::array<std::pair<std::string_view, Receipt>, 9> kStates{{
    {"window_closed", Receipt::windowClosed},
    {"human_agent_unapproved", Receipt::windowClosed},
    {"not_connected", Receipt::notSent},
    {"no_recipient", Receipt::notSent},
    {"outdated", Receipt::notSent},
    {DeliveryState::kNotSignedIn, Receipt::notSent},
    {"unreachable", Receipt::failed},
    {"refused", Receipt::failed},
    {"upload_failed", Receipt::failed},
}};

}  // namespace

std::optional<Receipt> DeliveryState::fromSendState(const std::optional<std::string>& sendState) {
    if (!sendState || sendState->empty() || *sendState == kSent) return std::nullopt;
    for (const auto& [word, receipt] : kStates)
        if (*sendState == word) return receipt;
    return Receipt::failed;
}

bool DeliveryState::isFailure(const std::optional<std::string>& sendState) {
    return fromSendState(sendState).has_value();
}

bool DeliveryState::readsConnection(const ReceiptFacts& facts) {
    return !facts.readAt && !facts.deliveredAt && !fromSendState(facts.sendState);
}

Receipt DeliveryState::receipt(const ReceiptFacts& facts, const IGConnection& connection) {
    if (facts.readAt) return Receipt::seen;
    if (facts.deliveredAt) return Receipt::delivered;
    if (auto stated = fromSendState(facts.sendState)) return *stated;
    const bool canSend = connection.connected && connection.scopes.find(kMessagingScope) != std::string::npos;
    return canSend ? Receipt::sending : Receipt::notSent;
}

std::string DeliveryState::help(Receipt receipt, const std::optional<std::string>& sendError,
                                const IGConnection& connection) {
    if (sendError && !sendError->empty()) return *sendError;
    switch (receipt) {
        case Receipt::seen:
            return "Instagram reported that they opened this.";
        case Receipt::delivered:
            return "Instagram accepted this message. They have not opened it yet.";
        case Receipt::sending:
            return "Sent to Instagram; waiting for it to confirm.";
        case Receipt::notSent:
            return connection.configured ? "Recorded, but no Instagram account is connected — Tavik has nowhere to "
                                           "send it. Connect one in Settings."
                                         : "Recorded, but Instagram is not set up on this workspace yet.";
        case Receipt::windowClosed:
            return "The 24-hour reply window closed before this went out. Instagram only allows a reply within 24 "
                   "hours of their last message.";
        case Receipt::failed:
            return "Tavik could not reach Instagram. The message is saved — press return again to retry.";
    }
    return {};
}

std::string DeliveryState::label(Receipt receipt) {
    switch (receipt) {
        case Receipt::seen:
            return "Seen ";
        case Receipt::delivered:
            return "Delivered";
        case Receipt::sending:
            return "Sending…";
        case Receipt::notSent:
            return "Not sent";
        case Receipt::windowClosed:
            return "Window closed";
        case Receipt::failed:
            return "Not sent — try again";
    }
    return {};
}

std::string DeliveryState::symbol(Receipt receipt) {
    switch (receipt) {
        case Receipt::seen:
            return "checkmark.circle.fill";
        case Receipt::delivered:
            return "checkmark";
        case Receipt::sending:
            return "arrow.up.circle";
        case Receipt::notSent:
        case Receipt::failed:
            return "exclamationmark.circle";
        case Receipt::windowClosed:
            return "clock.badge.exclamationmark";
    }
    return {};
}

}  // namespace tavik
