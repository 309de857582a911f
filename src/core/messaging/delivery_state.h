#pragma once
// What the receipt under an outbound message says, from what is known of it:
// read and delivery times, the send state and error that delivery stored,
// and the workspace's Instagram connection. Delivery stores either one of
// its own state words or, when the gateway gave one, the gateway's reason
// word; a word this table does not know is a refusal all the same, so it
// reads as failed (with its error as the tooltip), never as still sending.
#include "core/messaging/ig_connection.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavik {

enum class Receipt { seen, delivered, sending, notSent, windowClosed, failed };

struct ReceiptFacts {
    std::optional<double> readAt;
    std::optional<double> deliveredAt;
    std::optional<std::string> sendState;
    std::optional<std::string> sendError;
};

class DeliveryState {
public:
    // Stored when no account is signed in on this machine.
    static constexpr std::string_view kNotSignedIn = "not_signed_in";
    static constexpr std::string_view kSent = "sent";
    // The permission without which nothing can be sent.
    static constexpr std::string_view kMessagingScope = "instagram_business_manage_messages";

    // The receipt of a stored send state alone: the listed words by their
    // table, any other non-empty word but "sent" as failed; nothing for no
    // state, an empty one and "sent" (those depend on the connection).
    static std::optional<Receipt> fromSendState(const std::optional<std::string>& sendState);
    // The state is a failure: the message shows its receipt wherever it is.
    static bool isFailure(const std::optional<std::string>& sendState);

    // First rule that applies: read, delivered, the send state, then the
    // connection (connected with the messaging scope: sending, else not sent).
    static Receipt receipt(const ReceiptFacts& facts, const IGConnection& connection);
    // Whether `receipt` needed the connection to decide (it then follows it).
    static bool readsConnection(const ReceiptFacts& facts);

    // The tooltip: the stored error when there is one, else the state's sentence.
    static std::string help(Receipt receipt, const std::optional<std::string>& sendError,
                            const IGConnection& connection);
    // "Seen ", "Delivered", "Sending…" ... ("Seen " is followed by the read time).
    static std::string label(Receipt receipt);
    static std::string symbol(Receipt receipt);
};

}  // namespace tavik
