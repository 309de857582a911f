#include "core/leads/lead_access.h"

#include "core/leads/private_leads.h"
#include "core/leads/profile_query.h"
#include "core/messaging/lead_services.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<LeadAccess::RoomReader>& roomReader() {
    static Locked<LeadAccess::RoomReader> cell;
    return cell;
}

}  // namespace

bool LeadAccess::canReply(const std::string& person, const LeadEnv& env) {
    if (Actor::role() == "owner") return true;
    if (PrivateLeads::isPrivate(person, env)) return false;
    const auto profile = ProfileQuery::load(env.db, person);
    if (!profile) return false;
    const std::string me = Actor::me();
    return profile->setterId == me || profile->closerId == me;
}

void LeadAccess::installRoomReader(RoomReader reader) { roomReader().set(std::move(reader)); }

std::set<std::string> LeadAccess::helping() {
    std::set<std::string> leads;
    const auto reader = roomReader().get();
    // Until the channel store reads the rooms, nobody helps on a lead.
    if (!reader) return leads;
    const std::string prefix = kRoomPrefix;
    for (const auto& room : reader(Actor::me()))
        if (room.size() > prefix.size() && room.compare(0, prefix.size(), prefix) == 0)
            leads.insert(room.substr(prefix.size()));
    return leads;
}

void LeadAccess::wire(const LeadEnv& env) {
    LeadServices services = LeadServices::installed();
    services.canReply = [env](const std::string& person) { return canReply(person, env); };
    services.helping = [] { return helping(); };
    LeadServices::install(std::move(services));
    TeamStore::installReplyCheck([env](const std::string& person) { return canReply(person, env); });
}

}  // namespace tavik
