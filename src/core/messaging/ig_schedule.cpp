#include "core/messaging/ig_schedule.h"

#include "core/gateway/tavik_sync.h"
#include "core/net/json_fields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <exception>

namespace tavik {
namespace {

using nlohmann::json;

std::vector<ScheduledMessage> scheduledList(const json& answer, const char* key) {
    std::vector<ScheduledMessage> out;
    auto list = answer.find(key);
    if (list == answer.end() || !list->is_array()) return out;
    for (const auto& item : *list) {
        if (item.is_object()) out.emplace_back(item);
    }
    return out;
}

}  // namespace

ScheduledMessage::ScheduledMessage(const json& o) {
    id = textField(o, "id").value_or("");
    to = textField(o, "to").value_or("");
    text = textField(o, "text").value_or("");
    at = numberField(o, "at").value_or(0);
    cancelOnReply = boolField(o, "cancelOnReply").value_or(true);
    state = textField(o, "state").value_or("pending");
    error = textField(o, "error").value_or("");
    doneAt = numberField(o, "doneAt").value_or(0);
}

IGSchedule::Outcome IGSchedule::schedule(const std::string& to, const std::string& text, double at,
                                         bool cancelOnReply) {
    const json body = {{"to", to},
                       {"text", text},
                       {"at", static_cast<std::int64_t>(std::trunc(at))},
                       {"cancelOnReply", cancelOnReply}};
    try {
        const json answer = TavikSync::callGateway("/ig/schedule", body);
        if (auto error = textField(answer, "error")) return {false, *error};
        return {boolField(answer, "ok").value_or(false), ""};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

IGSchedule::Listing IGSchedule::list(const std::string& to) {
    try {
        const json answer = TavikSync::callGateway("/ig/scheduled", json{{"to", to}});
        return {scheduledList(answer, "pending"), scheduledList(answer, "done")};
    } catch (const std::exception&) {
        return {};
    }
}

void IGSchedule::cancel(const std::string& id) {
    try {
        TavikSync::callGateway("/ig/unschedule", json{{"id", id}});
    } catch (const std::exception&) {
        // The list the composer reads next shows whether it went.
    }
}

}  // namespace tavik
