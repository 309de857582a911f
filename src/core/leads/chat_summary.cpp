#include "core/leads/chat_summary.h"

#include "core/messaging/conversation_read.h"

#include <utility>

namespace tavik {

std::optional<ChatSummary> ChatSummary::decode(std::string_view text) {
    auto read = ConversationRead::decode(std::string(text));
    if (!read) return std::nullopt;
    ChatSummary out;
    static_cast<ConversationRead&>(out) = std::move(*read);
    return out;
}

bool ChatSummary::isEmpty() const {
    return (!reading || reading->empty()) && pains.empty() && outcomes.empty() && quotes.empty() && questions.empty() &&
           !budget && !objection;
}

StageTone ChatSummary::sentimentTone() const {
    if (sentiment == "positive") return StageTone::good;
    if (sentiment == "negative") return StageTone::cold;
    if (sentiment == "frustrated") return StageTone::warn;
    return StageTone::talking;
}

}  // namespace tavik
