#include "core/leads/reply_drafts.h"

#include "core/gateway/tavik_sync.h"
#include "core/leads/assistant_run_guard.h"
#include "core/leads/private_leads.h"

#include <nlohmann/json.hpp>

namespace tavik {

using nlohmann::json;

std::string_view rawValue(ReplyKind kind) {
    switch (kind) {
        case ReplyKind::direct:
            return "direct";
        case ReplyKind::pivot:
            return "pivot";
        case ReplyKind::question:
            return "question";
    }
    return "direct";
}

std::string_view replyLabel(ReplyKind kind) {
    switch (kind) {
        case ReplyKind::direct:
            return "Direct Answer";
        case ReplyKind::pivot:
            return "Value Pivot";
        case ReplyKind::question:
            return "Question";
    }
    return "Direct Answer";
}

std::optional<ReplyKind> replyKind(std::string_view raw) {
    for (ReplyKind k : kReplyKinds)
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

namespace {

// A key that must be there with exactly this JSON type.
const json& replyRequired(const json& j, const char* key, json::value_t type) {
    const json& value = j.at(key);
    if (value.type() != type)
        throw json::type_error::create(302, std::string("\"") + key + "\" has the wrong type", &j);
    return value;
}

std::vector<std::string> replyStringList(const json& j, const char* key) {
    const json& list = replyRequired(j, key, json::value_t::array);
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const json& item : list) {
        if (!item.is_string())
            throw json::type_error::create(302, std::string("\"") + key + "\" holds a non-string", &j);
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

void from_json(const json& j, ReplyDraft& draft) {
    if (!j.is_object()) throw json::type_error::create(302, "a draft must be an object", &j);
    const auto text = [&](const char* key) { return replyRequired(j, key, json::value_t::string).get<std::string>(); };
    draft.id = text("id");
    draft.kind = text("kind");
    draft.approach = text("approach");
    draft.text = text("text");
    draft.answers = text("answers");
    draft.why = text("why");
    draft.unverified = replyStringList(j, "unverified");
}

void from_json(const json& j, ReplyDrafts::Result& result) {
    if (!j.is_object()) throw json::type_error::create(302, "the answer must be an object", &j);
    const json& drafts = replyRequired(j, "drafts", json::value_t::array);
    result.drafts.clear();
    result.drafts.reserve(drafts.size());
    for (const json& d : drafts) result.drafts.push_back(d.get<ReplyDraft>());
    result.missing = replyStringList(j, "missing");
}

std::optional<ReplyDrafts::Result> ReplyDrafts::decode(const json& answer) {
    try {
        return answer.get<Result>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<ReplyDrafts::Result> ReplyDrafts::write(const std::string& person, const std::string& /*threadId*/,
                                                      const std::optional<std::string>& signal, const LeadEnv& env,
                                                      std::stop_token stop) {
    if (person.empty() || PrivateLeads::isPrivate(person, env)) return std::nullopt;
    // The account and workspace the request leaves under; an answer that
    // lands under another one, or for a lead made private meanwhile, is dropped.
    const AssistantRunGuard guard(person, env);

    json body = {{"person", person}};
    if (signal) body["signal"] = *signal;

    json answer;
    try {
        answer = TavikSync::callGateway(kPath, body, false, stop);
    } catch (...) {
        // Every failure of the call reads the same to the caller: no drafts.
        return std::nullopt;
    }
    if (stop.stop_requested()) return std::nullopt;
    if (guard.stale()) return std::nullopt;
    return decode(answer);
}

std::optional<ReplyDraft> ReplyDrafts::pick(ReplyKind kind, const std::optional<Result>& result) {
    if (!result) return std::nullopt;
    for (const ReplyDraft& d : result->drafts)
        if (d.kind == rawValue(kind)) return d;
    return std::nullopt;
}

}  // namespace tavik
