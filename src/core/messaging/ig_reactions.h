#pragma once
// The emoji a customer reacted to a message with, stored on the message, or
// removed when the reaction is taken back.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tavik {

class Clock;
class TavikDB;

class IGReactions {
public:
    IGReactions(TavikDB& db, const Clock& clock) : db_(db), clock_(clock) {}

    // 1 when a message's reaction was written (set or cleared), else 0.
    int apply(const nlohmann::json& payload);

    // The text stored for a reaction: a named reaction wins over the emoji.
    static std::string display(const std::string& name, const std::string& emoji);
    // The emoji made to show in colour (U+FE0F appended where it is needed).
    static std::string emojiPresentation(const std::string& emoji);

private:
    TavikDB& db_;
    const Clock& clock_;
};

}  // namespace tavik
