#include "core/messaging/delivery_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavik {
namespace {

IGConnection status(bool connected, bool configured, std::string scopes) {
    IGConnection c;
    c.connected = connected;
    c.configured = configured;
    c.scopes = std::move(scopes);
    return c;
}

const IGConnection kLinked = status(true, true, "instagram_basic,instagram_business_manage_messages pages_show_list");
const IGConnection kNoScope = status(true, true, "instagram_basic");
const IGConnection kBeforeLoad{};
const IGConnection kUnset = status(false, false, "");

std::optional<std::string> word(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }

// Every rule of the receipt, first match wins, with the tooltip it carries.
TEST(DeliveryStateTest, ReceiptAndTooltipFollowTheFirstRuleThatApplies) {
    const std::string sending = "Sent to Instagram; waiting for it to confirm.";
    const std::string noAccount =
        "Recorded, but no Instagram account is connected — Tavik has nowhere to send it. Connect one in Settings.";
    const std::string failedHelp =
        "Tavik could not reach Instagram. The message is saved — press return again to retry.";
    struct Case {
        const char* name;
        std::optional<double> readAt, deliveredAt;
        const char* state;
        const char* error;
        IGConnection connection;
        Receipt receipt;
        std::string help;
        bool failure;
    };
    const Case cases[] = {
        {"read wins over a failure", 1.7e9, std::nullopt, "refused", nullptr, kLinked, Receipt::seen,
         "Instagram reported that they opened this.", true},
        {"delivered wins over refused", std::nullopt, 1.7e9, "refused", nullptr, kLinked, Receipt::delivered,
         "Instagram accepted this message. They have not opened it yet.", true},
        {"error text is the tooltip whatever the state", std::nullopt, 1.7e9, nullptr, "Echoed late", kLinked,
         Receipt::delivered, "Echoed late", false},
        {"no state, linked with the scope", std::nullopt, std::nullopt, nullptr, nullptr, kLinked, Receipt::sending,
         sending, false},
        {"sent, linked", std::nullopt, std::nullopt, "sent", nullptr, kLinked, Receipt::sending, sending, false},
        {"empty state, linked", std::nullopt, std::nullopt, "", nullptr, kLinked, Receipt::sending, sending, false},
        {"connected without the scope", std::nullopt, std::nullopt, nullptr, nullptr, kNoScope, Receipt::notSent,
         noAccount, false},
        {"before the first status", std::nullopt, std::nullopt, nullptr, nullptr, kBeforeLoad, Receipt::notSent,
         noAccount, false},
        {"not set up at all", std::nullopt, std::nullopt, nullptr, nullptr, kUnset, Receipt::notSent,
         "Recorded, but Instagram is not set up on this workspace yet.", false},
        {"window_closed", std::nullopt, std::nullopt, "window_closed", "", kLinked, Receipt::windowClosed,
         "The 24-hour reply window closed before this went out. Instagram only allows a reply within 24 hours of "
         "their last message.",
         true},
        {"human_agent_unapproved", std::nullopt, std::nullopt, "human_agent_unapproved", "Too late", kLinked,
         Receipt::windowClosed, "Too late", true},
        {"no_recipient", std::nullopt, std::nullopt, "no_recipient", nullptr, kLinked, Receipt::notSent, noAccount,
         true},
        {"not_signed_in", std::nullopt, std::nullopt, "not_signed_in", "This Mac is not signed in to Tavik.", kLinked,
         Receipt::notSent, "This Mac is not signed in to Tavik.", true},
        {"upload_failed with its error", std::nullopt, std::nullopt, "upload_failed", "Upload broke", kLinked,
         Receipt::failed, "Upload broke", true},
        {"upload_failed, empty error", std::nullopt, std::nullopt, "upload_failed", "", kLinked, Receipt::failed,
         failedHelp, true},
        // The gateway's own reason words are refusals too, never "still sending".
        {"gateway reason word", std::nullopt, std::nullopt, "rate_limited", "Slow down", kLinked, Receipt::failed,
         "Slow down", true},
        {"capitalised known word", std::nullopt, std::nullopt, "Window_Closed", nullptr, kNoScope, Receipt::failed,
         failedHelp, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReceiptFacts facts{c.readAt, c.deliveredAt, word(c.state), word(c.error)};
        const Receipt r = DeliveryState::receipt(facts, c.connection);
        EXPECT_EQ(r, c.receipt);
        EXPECT_EQ(DeliveryState::help(r, facts.sendError, c.connection), c.help);
        EXPECT_EQ(DeliveryState::isFailure(facts.sendState), c.failure);
    }
}

TEST(DeliveryStateTest, LabelsAndSymbols) {
    EXPECT_EQ(DeliveryState::label(Receipt::failed), "Not sent — try again");
    EXPECT_EQ(DeliveryState::label(Receipt::sending), "Sending…");
    EXPECT_EQ(DeliveryState::symbol(Receipt::windowClosed), "clock.badge.exclamationmark");
    EXPECT_EQ(DeliveryState::symbol(Receipt::seen), "checkmark.circle.fill");
}

// Only a receipt without read, delivery or a telling send state waits on the
// connection.
TEST(DeliveryStateTest, OnlyAnUndecidedReceiptReadsTheConnection) {
    EXPECT_TRUE(DeliveryState::readsConnection({}));
    EXPECT_TRUE(DeliveryState::readsConnection({std::nullopt, std::nullopt, "sent", std::nullopt}));
    EXPECT_FALSE(DeliveryState::readsConnection({std::nullopt, std::nullopt, "refused", std::nullopt}));
    EXPECT_FALSE(DeliveryState::readsConnection({std::nullopt, 5.0, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace tavik
