#include "core/health/product_telemetry_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace tavik {
using nlohmann::json;

namespace {
constexpr std::array<std::pair<ProductEvent, std::string_view>, 28> kEvents = {{
    {ProductEvent::appOpened, "app_opened"},
    {ProductEvent::screenViewed, "screen_viewed"},
    {ProductEvent::signIn, "login"},
    {ProductEvent::signOut, "sign_out"},
    {ProductEvent::conversationOpened, "conversation_opened"},
    {ProductEvent::messageSent, "message_send_requested"},
    {ProductEvent::scheduledMessage, "message_scheduled"},
    {ProductEvent::leadOpened, "lead_opened"},
    {ProductEvent::stageChanged, "stage_changed"},
    {ProductEvent::followUpSet, "follow_up_set"},
    {ProductEvent::archived, "conversation_archived"},
    {ProductEvent::leadHidden, "lead_hidden"},
    {ProductEvent::tavikAsked, "tavik_asked"},
    {ProductEvent::tavikAction, "tavik_action_done"},
    {ProductEvent::revenueOpened, "revenue_opened"},
    {ProductEvent::teamMessageSent, "team_message_sent"},
    {ProductEvent::instagramConnectStarted, "instagram_connect_started"},
    {ProductEvent::instagramConnected, "instagram_connected"},
    {ProductEvent::notificationOpened, "notification_opened"},
    {ProductEvent::inboxSyncCompleted, "inbox_sync_completed"},
    {ProductEvent::draftRequested, "draft_requested"},
    {ProductEvent::draftGenerated, "draft_generated"},
    {ProductEvent::draftFailed, "draft_failed"},
    {ProductEvent::draftInserted, "draft_inserted"},
    {ProductEvent::draftSent, "draft_send_requested"},
    {ProductEvent::messageSucceeded, "message_send_succeeded"},
    {ProductEvent::messageFailed, "message_send_failed"},
    {ProductEvent::workflowFailed, "workflow_failed"},
}};

const std::map<std::string, std::set<std::string>>& stringKeys() {
    static const std::map<std::string, std::set<std::string>> keys = [] {
        std::set<std::string> screens;
        for (auto s : ProductTelemetryFields::screens()) screens.insert(s);
        screens.insert("Other");
        return std::map<std::string, std::set<std::string>>{
            {"kind", {"text", "photo", "video", "voice", "audio", "link", "image", "other"}},
            {"deep", {"true", "false"}},
            {"screen", screens},
            {"stage", {"new", "contacted", "qualified", "booked", "won", "lost", "other"}},
            {"type", {"note", "task", "follow_up", "stage", "assignment", "other"}},
            {"operation", {"send", "sync", "connect", "draft", "handoff", "other"}},
            {"error_code", {"offline", "refused", "timeout", "invalid_response", "unknown"}},
        };
    }();
    return keys;
}

const std::set<std::string>& standardProperties() {
    static const std::set<std::string> keys = {
        "workspace_id",
        "platform",
        "environment",
        "content_group",
        "event_source",
        "schema_version",
        "role",
        "plan",
        "subscription_state",
        "$lib",
        "$lib_version",
        "$os",
        "$os_version",
        "$app_version",
        "$app_build",
        "$app_name",
        "$app_namespace",
        "$device_type",
        "$device_model",
        "$session_id",
        "$window_id",
        "$is_identified",
        "$anon_distinct_id",
        "$groups",
        "$group_type",
        "$group_key",
        "$group_set",
        "$set",
        "$exception_list",
        "$exception_level",
        "$exception_handled",
        "$exception_fingerprint",
        "$debug_images",
    };
    return keys;
}

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.find_last_of('/');
    return slash == std::string::npos || trimmed == "/" ? trimmed : trimmed.substr(slash + 1);
}
}  // namespace

std::string_view rawValue(ProductEvent event) { return kEvents[static_cast<size_t>(event)].second; }

std::optional<ProductEvent> productEventNamed(std::string_view name) {
    for (auto& [e, raw] : kEvents) {
        if (raw == name) return e;
    }
    return std::nullopt;
}

const std::array<ProductEvent, 28>& allProductEvents() {
    static const std::array<ProductEvent, 28> all = [] {
        std::array<ProductEvent, 28> a{};
        for (size_t i = 0; i < kEvents.size(); ++i) a[i] = kEvents[i].first;
        return a;
    }();
    return all;
}

const std::array<const char*, 15>& ProductTelemetryFields::screens() {
    static const std::array<const char*, 15> list = {"Inbox",    "Conversation", "Lead",    "Revenue",  "Home",
                                                     "Tavik",    "Team",         "Profile", "Links",    "Automations",
                                                     "Calendar", "Settings",     "Brain",   "Pipeline", "Analytics"};
    return list;
}

std::string ProductTelemetryFields::screenName(const std::string& name) {
    for (auto s : screens()) {
        if (name == s) return name;
    }
    return "Other";
}

json ProductTelemetryFields::clean(const json& properties) {
    json out = json::object();
    if (!properties.is_object()) return out;
    for (auto& [key, value] : properties.items()) {
        auto allowed = stringKeys().find(key);
        if (allowed != stringKeys().end()) {
            if (!value.is_string()) continue;
            auto text = value.get<std::string>();
            if (allowed->second.count(text))
                out[key] = text;
            else if (allowed->second.count("other"))
                out[key] = "other";
        } else if (key == "duration_ms" || key == "count") {
            // Whole numbers are sent by callers as floats; an integer value is not accepted.
            if (!value.is_number_float()) continue;
            double v = value.get<double>();
            if (std::isfinite(v) && v >= 0 && v <= 1e9) out[key] = v == 0 ? 0.0 : v;
        } else if (key == "edited") {
            if (value.is_boolean()) out[key] = value;
        }
    }
    return out;
}

json ProductTelemetryFields::safeException(const json& value) {
    static const std::set<std::string> dropped = {"value",    "message", "context_line", "pre_context", "post_context",
                                                  "abs_path", "vars",    "registers",    "memory"};
    static const std::set<std::string> files = {"filename", "code_file", "debug_file"};
    if (value.is_array()) {
        json out = json::array();
        for (auto& e : value) out.push_back(safeException(e));
        return out;
    }
    if (value.is_object()) {
        json out = json::object();
        for (auto& [key, v] : value.items()) {
            if (dropped.count(key)) continue;
            if (files.count(key) && v.is_string())
                out[key] = lastPathComponent(v.get<std::string>());
            else
                out[key] = safeException(v);
        }
        return out;
    }
    return value;
}

std::optional<json> ProductTelemetryFields::beforeSend(const json& event) {
    if (!event.is_object() || !event.contains("event") || !event["event"].is_string()) return std::nullopt;
    auto name = event["event"].get<std::string>();
    if (!productEventNamed(name) && name != "$identify" && name != "$groupidentify" && name != "$exception") {
        return std::nullopt;
    }
    const json incoming =
        event.contains("properties") && event["properties"].is_object() ? event["properties"] : json::object();
    json properties = json::object();
    for (auto& [key, value] : incoming.items()) {
        if (standardProperties().count(key)) properties[key] = value;
    }
    const json cleaned = clean(incoming);
    for (auto& [key, value] : cleaned.items()) properties[key] = value;
    if (properties.contains("$exception_list"))
        properties["$exception_list"] = safeException(properties["$exception_list"]);
    if (properties.contains("$debug_images")) properties["$debug_images"] = safeException(properties["$debug_images"]);
    properties["$geoip_disable"] = true;
    properties["$ip"] = nullptr;
    json out = event;
    out["properties"] = properties;
    return out;
}

}  // namespace tavik
