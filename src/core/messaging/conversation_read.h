#pragma once
// The assistant's read of a conversation, as the gateway writes it into a
// chat summary's body. The decoder is tolerant: missing keys, wrong types,
// blank values and the placeholders "null" and "—" read as absent, and the
// two classifications fall back to "none" and "neutral".
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct ConversationRead {
    std::optional<std::string> reading;
    std::vector<std::string> pains;
    std::vector<std::string> outcomes;
    std::vector<std::string> quotes;
    std::vector<std::string> questions;
    std::optional<std::string> budget;
    std::optional<std::string> objection;
    std::optional<std::string> next;
    std::string objectionKind = "none";
    std::string sentiment = "neutral";

    bool operator==(const ConversationRead&) const = default;

    // None when the text is not one JSON object.
    static std::optional<ConversationRead> decode(const std::string& text);
};

}  // namespace tavik
