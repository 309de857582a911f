#pragma once
// Who may reply to a lead, and which leads the signed-in teammate helps on.
//
// Replying: the owner always may (also with nobody signed in or without a
// team). Anyone else may not reply to a private lead (a private or archived
// conversation), nor to a lead without a live people row, and otherwise
// only when they are its setter or closer. A manager is no exception, and
// helpers are not considered: a helper reads the lead but does not reply.
// Any failed read answers no.
//
// Helping: the leads whose team room (channel "lead:" + person id) the
// signed-in member sees. The rooms come from an installable reader; until
// the channel store installs one, nobody helps on any lead.
//
// Blocks on the database queue; never call it from inside a database step.
#include "core/leads/lead_env.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class LeadAccess {
public:
    LeadAccess() = delete;

    static constexpr const char* kRoomPrefix = "lead:";

    static bool canReply(const std::string& person, const LeadEnv& env = LeadEnv::app());

    // The ids of the channels the member sees, archived ones left out.
    using RoomReader = std::function<std::vector<std::string>(const std::string& member)>;
    static void installRoomReader(RoomReader reader);
    static std::set<std::string> helping();

    // Puts `canReply` and `helping` behind the inbox's lead services and the
    // roster's check on assignments made by hand, reading `env`. Once, at
    // start-up.
    static void wire(const LeadEnv& env = LeadEnv::app());
};

}  // namespace tavik
