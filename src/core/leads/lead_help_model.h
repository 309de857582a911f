#pragma once
// The helpers on one lead: the teammates invited to read the lead and guide
// its owner in the team chat without taking it over, as the service lists
// them at "/team/lead-help" ("list", "invite", "remove").
//
// Only a reply whose "ok" is the JSON boolean true counts: it carries the
// whole list of helpers after the action ("members"; missing or of another
// type reads as none). A reply without it shows the service's "error" text
// (or a fixed sentence) and keeps the list; a call that fails shows the
// connection sentence. Requests may overlap (the first load and a "Try
// again"); only the reply of the newest request is applied, so a slow older
// answer never replaces a newer list.
//
// Main thread only; the gateway call runs through `runTask`.
#include "core/team/team_member.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class LeadHelpModel {
public:
    static constexpr const char* kPath = "/team/lead-help";
    static constexpr const char* kUnreachable = "Could not reach Tavik. Check your connection and try again.";
    static constexpr const char* kRefused = "Could not update access. Try again.";

    struct Env {
        // Runs the blocking call off the main thread; null: a thread of its own.
        std::function<void(std::function<void()>)> runTask;
        // The gateway call (throws on failure); null: `TavikSync::callGateway`.
        std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)> call;
    };

    explicit LeadHelpModel(std::string personId, Env env = {});
    LeadHelpModel(const LeadHelpModel&) = delete;
    LeadHelpModel& operator=(const LeadHelpModel&) = delete;

    const std::string& personId() const { return personId_; }
    const std::set<std::string>& invited() const { return invited_; }
    bool busy() const { return busy_; }
    const std::optional<std::string>& error() const { return error_; }
    bool loaded() const { return loaded_; }
    // Invite and Remove are offered only once a list came and nothing runs.
    bool canChange() const { return loaded_ && !busy_; }
    bool isInvited(const std::string& member) const { return invited_.count(member) > 0; }

    // Told on the main thread after any field changed.
    [[nodiscard]] Subscription observe(std::function<void()> changed);

    // Sends the action ("list", "invite" or "remove") for the seat.
    void update(const std::string& action, const std::string& seat);
    void load() { update("list", ""); }
    // Reloads the list; a failed invite or removal is not repeated.
    void tryAgain() { load(); }
    // Invites the member, or removes them when invited at this moment.
    void toggle(const std::string& member);

    // The teammates offered: active, not `me`, not the owner, in roster order.
    static std::vector<TeamMember> offered(const std::vector<TeamMember>& members, const std::string& me);

private:
    void land(std::uint64_t request, const std::optional<nlohmann::json>& reply);

    std::string personId_;
    Env env_;
    std::set<std::string> invited_;
    bool busy_ = false;
    std::optional<std::string> error_;
    bool loaded_ = false;
    std::uint64_t latest_ = 0;
    Subscribers<> changed_;
    PostGuard alive_;
};

}  // namespace tavik
