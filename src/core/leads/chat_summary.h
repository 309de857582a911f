#pragma once
// The assistant's read of one lead's conversation, with its provenance: how
// many messages it rests on, when the newest of them was sent and when the
// read was made. The service writes reads; this program only shows them.
#include "core/messaging/conversation_read.h"
#include "core/messaging/stage_tone.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavik {

// The read fields are a `ConversationRead`'s, in its body format.
struct ChatSummary : ConversationRead {
    std::int64_t sourceCount = 0;
    std::optional<double> sourceLastAt;
    double generatedAt = 0;

    bool operator==(const ChatSummary&) const = default;

    // The read fields of a body text (see `ConversationRead`), provenance at
    // its defaults; none when the text is not one JSON object.
    static std::optional<ChatSummary> decode(std::string_view text);

    // Nothing worth showing: no reading, no list items, no budget and no
    // objection. The classifications, `next` and provenance do not count.
    bool isEmpty() const;

    // Exact, case-sensitive: "positive" good, "negative" cold, "frustrated"
    // warn, anything else talking.
    StageTone sentimentTone() const;
};

}  // namespace tavik
