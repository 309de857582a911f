#pragma once
// One Instagram direct message to one recipient through the gateway's
// "/ig/send", and the answer turned into a result the delivery step stamps on
// its local row: sent with Instagram's message id, or failed with a short
// state and a sentence for the person. Keeps nothing between calls, writes
// nothing locally, never throws and never retries.
//
// `send` and `recipient` block (the network, the database queue): call them
// off the main thread. Several sends may run at once.
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TavikDB;

class IGSend {
public:
    static constexpr int kTextSeconds = 20;
    static constexpr int kMediaSeconds = 45;

    struct Message {
        std::string to;  // the recipient's igsid
        std::string text;
        std::string clientId;  // the local message id; sent also when empty
        std::string audioUrl;  // "" when none
        std::string imageUrl;  // "" when none
        std::vector<std::string> buttons;
        std::string commentId;  // the comment this message answers privately; "" when none
    };

    struct Result {
        bool sent = false;
        std::string messageId;  // when sent: Instagram's id, never empty
        std::string state;      // when failed: lower snake case, stored as the send state
        std::string why;        // when failed: a sentence, stored as the send error

        static Result ok(std::string messageId) { return {true, std::move(messageId), {}, {}}; }
        static Result failed(std::string state, std::string why) {
            return {false, {}, std::move(state), std::move(why)};
        }
        bool operator==(const Result&) const = default;
    };

    static Result send(const Message& message);

    // The person's most confident igsid, or nothing.
    static std::optional<std::string> recipient(const std::string& person);
    static std::optional<std::string> recipient(TavikDB& db, const std::string& person);
};

}  // namespace tavik
