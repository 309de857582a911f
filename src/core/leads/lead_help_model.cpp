#include "core/leads/lead_help_model.h"

#include "core/gateway/tavik_sync.h"

#include <thread>

namespace tavik {

LeadHelpModel::LeadHelpModel(std::string personId, Env env) : personId_(std::move(personId)), env_(std::move(env)) {
    if (!env_.runTask) env_.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    if (!env_.call)
        env_.call = [](const std::string& path, const nlohmann::json& body) {
            return TavikSync::callGateway(path, body);
        };
}

Subscription LeadHelpModel::observe(std::function<void()> changed) { return changed_.add(std::move(changed)); }

void LeadHelpModel::update(const std::string& action, const std::string& seat) {
    busy_ = true;
    error_.reset();
    const std::uint64_t request = ++latest_;
    changed_.notify();
    const nlohmann::json body = {{"personId", personId_}, {"action", action}, {"seat", seat}};
    env_.runTask([call = env_.call, body, request, alive = alive_.watch(), self = this] {
        std::optional<nlohmann::json> reply;
        try {
            reply = call(kPath, body);
        } catch (...) {
            // Shown as the connection sentence, whatever went wrong.
        }
        MainThread::post([alive, self, request, reply = std::move(reply)] {
            if (alive.expired()) return;
            self->land(request, reply);
        });
    });
}

void LeadHelpModel::toggle(const std::string& member) { update(isInvited(member) ? "remove" : "invite", member); }

std::vector<TeamMember> LeadHelpModel::offered(const std::vector<TeamMember>& members, const std::string& me) {
    std::vector<TeamMember> out;
    for (const auto& m : members)
        if (m.active && m.id != me && m.role != "owner") out.push_back(m);
    return out;
}

void LeadHelpModel::land(std::uint64_t request, const std::optional<nlohmann::json>& reply) {
    // The load and "Try again" may overlap: only the newest request speaks,
    // so an older answer arriving late never replaces a newer list.
    if (request != latest_) return;
    busy_ = false;
    if (!reply) {
        error_ = kUnreachable;
    } else if (reply->is_object() && !reply->empty() && reply->contains("ok") && reply->at("ok").is_boolean() &&
               reply->at("ok").get<bool>()) {
        std::set<std::string> members;
        const auto list = reply->find("members");
        if (list != reply->end() && list->is_array()) {
            bool allText = true;
            for (const auto& m : *list) allText = allText && m.is_string();
            if (allText)
                for (const auto& m : *list) members.insert(m.get<std::string>());
        }
        invited_ = std::move(members);
        loaded_ = true;
    } else {
        const auto text = reply->is_object() ? reply->find("error") : reply->end();
        error_ = text != reply->end() && text->is_string() ? text->get<std::string>() : std::string(kRefused);
    }
    changed_.notify();
}

}  // namespace tavik
