// The stored JSON form of an inbox filter.
#include "core/messaging/inbox_filter.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

std::optional<std::set<std::string>> inboxFilterStringSet(const nlohmann::ordered_json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_array()) return std::nullopt;
    std::set<std::string> out;
    for (const auto& item : *found) {
        if (!item.is_string()) return std::nullopt;
        out.insert(item.get<std::string>());
    }
    return out;
}

std::optional<bool> inboxFilterFlag(const nlohmann::ordered_json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

}  // namespace

nlohmann::ordered_json InboxFilter::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["stages"] = stages;
    if (assignee) out["assignee"] = *assignee;
    out["tagIds"] = tagIds;
    out["openWindowOnly"] = openWindowOnly;
    out["unreadOnly"] = unreadOnly;
    if (quietDays) out["quietDays"] = *quietDays;
    out["coolingOnly"] = coolingOnly;
    out["needsALookOnly"] = needsALookOnly;
    return out;
}

std::optional<InboxFilter> InboxFilter::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    InboxFilter f;
    auto stageSet = inboxFilterStringSet(json, "stages");
    auto tagSet = inboxFilterStringSet(json, "tagIds");
    auto open = inboxFilterFlag(json, "openWindowOnly");
    auto unread = inboxFilterFlag(json, "unreadOnly");
    auto cooling = inboxFilterFlag(json, "coolingOnly");
    auto look = inboxFilterFlag(json, "needsALookOnly");
    if (!stageSet || !tagSet || !open || !unread || !cooling || !look) return std::nullopt;
    f.stages = std::move(*stageSet);
    f.tagIds = std::move(*tagSet);
    f.openWindowOnly = *open;
    f.unreadOnly = *unread;
    f.coolingOnly = *cooling;
    f.needsALookOnly = *look;
    if (auto a = json.find("assignee"); a != json.end() && !a->is_null()) {
        if (!a->is_string()) return std::nullopt;
        f.assignee = a->get<std::string>();
    }
    if (auto q = json.find("quietDays"); q != json.end() && !q->is_null()) {
        if (!q->is_number_integer()) return std::nullopt;
        f.quietDays = q->get<std::int64_t>();
    }
    return f;
}

}  // namespace tavik
