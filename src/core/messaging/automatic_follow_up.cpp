#include "core/messaging/automatic_follow_up.h"

#include "core/net/json_fields.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

std::optional<json> followUpParsedObject(const std::string& body) {
    if (body.empty()) return std::nullopt;
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

}  // namespace

std::string AutomaticFollowUp::explanation() const {
    if (reason == "call_unpaid")
        return "They attended a call. No verified payment is matched since it began. Check unmatched payments before "
               "following up.";
    if (reason == "resource_clicked")
        return "They opened a tracked resource. No later message, booking or payment is recorded.";
    if (reason == "pricing") return "They are waiting for pricing or payment details.";
    if (reason == "booking") return "They are waiting for help booking a call.";
    if (reason == "resource") return "They are waiting for a resource they requested.";
    if (reason == "buying_question") return "They are waiting for an answer before moving forward.";
    if (reason == "qualification")
        return "They answered your qualification question and are waiting for the next step.";
    return {};
}

std::optional<AutomaticFollowUp> AutomaticFollowUp::fromJson(const json& object) {
    auto version = integerField(object, "version");
    auto needed = boolField(object, "needed");
    auto reason = textField(object, "reason");
    auto quote = textField(object, "quote");
    auto messageId = textField(object, "messageId");
    auto sentAt = numberField(object, "sentAt");
    if (!version || !needed || !reason || !quote || !messageId || !sentAt) return std::nullopt;
    return AutomaticFollowUp{*version, *needed, *reason, *quote, *messageId, *sentAt};
}

json AutomaticFollowUp::toJson() const {
    return {{"version", version}, {"needed", needed},       {"reason", reason},
            {"quote", quote},     {"messageId", messageId}, {"sentAt", sentAt}};
}

std::optional<AutomaticFollowUp::State> AutomaticFollowUp::State::decode(const std::string& body) {
    auto object = followUpParsedObject(body);
    if (!object) return std::nullopt;
    auto version = integerField(*object, "version");
    auto messageId = textField(*object, "messageId");
    auto lastAt = numberField(*object, "lastAt");
    auto stage = textField(*object, "stage");
    auto reminder = numberField(*object, "reminder");
    auto expiresAt = numberField(*object, "expiresAt");
    if (!version || !messageId || !lastAt || !stage || !reminder || !expiresAt) return std::nullopt;
    State state{*version, *messageId, *lastAt, *stage, *reminder, *expiresAt, std::nullopt};
    auto found = object->find("followup");
    if (found != object->end() && !found->is_null()) {
        if (!found->is_object()) return std::nullopt;
        state.followup = AutomaticFollowUp::fromJson(*found);
        if (!state.followup) return std::nullopt;
    }
    return state;
}

std::optional<AutomaticFollowUp> AutomaticFollowUp::active(const std::string& body, const std::string& control,
                                                           const Conversation& c) {
    const auto state = State::decode(body);
    if (!state || state->version != 1) return std::nullopt;
    if (!(c.now < state->expiresAt)) return std::nullopt;
    if (state->messageId != c.messageId) return std::nullopt;
    if (!c.lastAt || *c.lastAt != state->lastAt) return std::nullopt;
    if (state->stage != c.stage) return std::nullopt;
    if (state->reminder != c.reminder.value_or(0)) return std::nullopt;
    if (c.hidden || c.automated) return std::nullopt;
    if (!state->followup) return std::nullopt;
    const AutomaticFollowUp& f = *state->followup;
    if (!f.needed || f.explanation().empty()) return std::nullopt;
    if (f.version == 1) {
        if (!c.inbound || !(c.expires.value_or(0) > c.now)) return std::nullopt;
    } else {
        if (c.progressAt.value_or(0) > f.sentAt || c.nextCallAt.value_or(0) > c.now) return std::nullopt;
    }
    // The control is read last: most rows stop earlier.
    if (auto dismissal = followUpParsedObject(control)) {
        bool allTexts = true;
        for (const auto& item : dismissal->items()) allTexts = allTexts && item.value().is_string();
        auto id = textField(*dismissal, "messageId");
        if (allTexts && id && *id == f.messageId) return std::nullopt;
    }
    return f;
}

std::optional<CallAttendanceEvidence> CallAttendanceEvidence::decode(const std::string& body) {
    auto object = followUpParsedObject(body);
    if (!object) return std::nullopt;
    auto attendance = textField(*object, "attendance");
    auto source = textField(*object, "source");
    auto endsAt = numberField(*object, "endsAt");
    auto followUpAt = numberField(*object, "followUpAt");
    auto followUpDone = boolField(*object, "followUpDone");
    auto nextAction = textField(*object, "nextAction");
    auto outcome = textField(*object, "outcome");
    if (!attendance || !source || !endsAt || !followUpAt || !followUpDone || !nextAction || !outcome)
        return std::nullopt;
    return CallAttendanceEvidence{*attendance, *source, *endsAt, *followUpAt, *followUpDone, *nextAction, *outcome};
}

json CallAttendanceEvidence::toJson() const {
    return {{"attendance", attendance},     {"source", source},         {"endsAt", endsAt},  {"followUpAt", followUpAt},
            {"followUpDone", followUpDone}, {"nextAction", nextAction}, {"outcome", outcome}};
}

}  // namespace tavik
