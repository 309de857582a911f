#include "core/leads/chat_summary.h"

#include "core/messaging/conversation_read.h"

#include <utility>

namespace tavik {

std::optional<ChatSummary> ChatSummary::decode(std::string_view text) {
    auto read = ConversationRead::decode(std::string(text));
    if (!read) return std::nullopt;
    ChatSummary out;
    out.reading = std::move(read->reading);
    out.pains = std::move(read->pains);
    out.outcomes = std::move(read->outcomes);
    out.quotes = std::move(read->quotes);
    out.questions = std::move(read->questions);
    out.budget = std::move(read->budget);
    out.objection = std::move(read->objection);
    out.objectionKind = std::move(read->objectionKind);
    out.sentiment = std::move(read->sentiment);
    out.next = std::move(read->next);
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
