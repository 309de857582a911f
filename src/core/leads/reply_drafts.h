#pragma once
// The assistant's suggested replies for one lead: one request asks for every
// kind of reply at once, and the caller takes out the draft of the kind the
// user looks at. Nothing here writes to the workspace store, and a private
// lead is never sent to the assistant.
#include "core/leads/lead_env.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// The kinds of reply the assistant drafts, in the order they are offered.
enum class ReplyKind { direct, pivot, question };
inline constexpr std::array<ReplyKind, 3> kReplyKinds{ReplyKind::direct, ReplyKind::pivot, ReplyKind::question};

// "direct", "pivot" or "question": what the service calls the kind.
std::string_view rawValue(ReplyKind kind);
// "Direct Answer", "Value Pivot" or "Question".
std::string_view replyLabel(ReplyKind kind);
// Only the three exact raw values name a kind.
std::optional<ReplyKind> replyKind(std::string_view raw);

// One suggested reply as the service sends it. `kind` stays text: a kind the
// program does not know is kept and simply never picked.
struct ReplyDraft {
    std::string id;
    std::string kind;
    std::string approach;
    std::string text;
    std::string answers;
    std::string why;
    // Statements the user must check before sending.
    std::vector<std::string> unverified;

    bool operator==(const ReplyDraft&) const = default;
};

// Every key is required with its JSON type; other keys are ignored. Throws
// nlohmann's errors on anything else.
void from_json(const nlohmann::json& j, ReplyDraft& draft);

class ReplyDrafts {
public:
    ReplyDrafts() = delete;

    static constexpr const char* kPath = "/ai/reply";

    struct Result {
        std::vector<ReplyDraft> drafts;  // in the order received
        std::vector<std::string> missing;

        bool operator==(const Result&) const = default;
    };

    // Asks the assistant for drafts for the lead, aimed at `signal` when one is
    // given. `threadId` is taken for the caller's convenience and not used.
    // Blocks on the gateway: run it on a worker, never on the main thread.
    //
    // Never throws; no result when the person id is empty or the lead is
    // private (then nothing is sent), when the call fails or `stop` was
    // requested, when another account or workspace signed in or the lead
    // became private while the request was out, or when the answer is not a
    // complete result. `env` is the store privacy is read from.
    static std::optional<Result> write(const std::string& person, const std::string& threadId,
                                       const std::optional<std::string>& signal, const LeadEnv& env = LeadEnv::app(),
                                       std::stop_token stop = {});

    // The first draft whose kind is the kind's raw value exactly.
    static std::optional<ReplyDraft> pick(ReplyKind kind, const std::optional<Result>& result);

    // The answer object as a result; nothing unless every key and type is there.
    static std::optional<Result> decode(const nlohmann::json& answer);
};

void from_json(const nlohmann::json& j, ReplyDrafts::Result& result);

}  // namespace tavik
