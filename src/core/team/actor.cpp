#include "core/team/actor.h"

#include "core/gateway/account_role.h"
#include "core/store/workspace_access.h"
#include "core/util/locked.h"

#include <atomic>

namespace tavik {
namespace {

Locked<std::string>& meCell() {
    static Locked<std::string> cell{std::string("team_owner")};
    return cell;
}

std::atomic<bool>& rosterLoadedFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

bool Actor::rosterLoaded() { return rosterLoadedFlag().load(); }

void Actor::markRosterLoaded() { rosterLoadedFlag().store(true); }

void Actor::resetForTesting() {
    meCell().set("team_owner");
    rosterLoadedFlag().store(false);
}

std::string Actor::role() { return AccountRole::role(); }

std::string Actor::accessIdentity() { return AccountRole::accessIdentity(); }

std::string Actor::me() { return meCell().get(); }

void Actor::setMe(const std::string& id) {
    if (!id.empty()) meCell().set(id);
}

bool Actor::isOwner() { return role() == "owner"; }

bool Actor::seesEverything() {
    auto r = role();
    return r == "owner" || r == "manager";
}

bool Actor::may(const std::string& permission) {
    auto reading = AccountCredential::read();
    return WorkspaceAccess::permits(permission, AccountRole::role(reading),
                                    AccountRole::accessIdentity(reading.credential));
}

bool Actor::managesTeam() {
    auto reading = AccountCredential::read();
    auto r = AccountRole::role(reading);
    if (r == "owner") return true;
    return r == "manager" &&
           WorkspaceAccess::permits("teamManagement", r, AccountRole::accessIdentity(reading.credential));
}

}  // namespace tavik
