#pragma once
// Routing a new lead: the service at "/team/route" names the setter for a
// lead that just started its first conversation; the router applies that
// choice when nobody holds the setter slot yet and records the decision
// (what was chosen, by which rule, why and when) in `routing_decisions`, so
// the reason stays answerable after the rules change.
//
// A call that fails, or a reply without a "decision" object, is tried again
// 2 seconds later, at most four requests in all; then the routing ends
// silently. The waits are delayed work on a serial queue, so nothing sleeps
// and tests move a manual clock. The decision is applied on the main thread,
// where the roster lives: the member must be an active roster member, the
// assignment is made as an automation, and the row is one change-logged
// write.
#include "core/leads/lead_env.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tavik {

class SerialQueue;
class TeamStore;

// What a routing reads, writes and waits on.
struct LeadRouterEnv {
    // Where the requests and the waits run; null: the router's own queue.
    SerialQueue* queue = nullptr;
    // The gateway call (throws on failure); null: `TavikSync::callGateway`.
    std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)> call;
    // The roster read and assigned through; null: the shared one.
    TeamStore* team = nullptr;
    // The store and clock; none: the workspace's.
    std::optional<LeadEnv> leads;
    // Told once the routing ended, whatever came of it (tests).
    std::function<void()> done;
};

class LeadRouter {
public:
    LeadRouter() = delete;

    static constexpr const char* kPath = "/team/route";
    static constexpr int kAttempts = 4;
    static constexpr std::chrono::milliseconds kWait{2000};

    using Env = LeadRouterEnv;

    // Starts the routing and returns at once; never fails towards the caller.
    static void fromServer(const std::string& person, const std::string& igsid, Env env = {});

    // Applies one decision (or none) for the person; main thread.
    static void apply(const std::string& person, const std::optional<nlohmann::json>& decision, const Env& env);

    // Installs the router as the Instagram readers' routing hook.
    static void wire();
};

}  // namespace tavik
