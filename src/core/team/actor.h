#pragma once
// Who is working and what they may do, asked by every room before it shows or
// changes something. Each answer is worked out afresh from the signed-in
// account's credential and the workspace access snapshot, so a change of
// account or of snapshot shows at the next question. Only the current member
// id is kept: the roster's load sets it.
//
// Role checks compare whole strings exactly; an unknown role (the keyring's
// unreadable state among them) passes none of them.
#include <string>

namespace tavik {

class Actor {
public:
    // Never empty.
    static std::string role();
    // Workspace key "|" e-mail, lower-cased; a lone "|" with nobody signed in.
    static std::string accessIdentity();

    // The current user's member id in the roster; "team_owner" until the
    // first roster load, never cleared afterwards. Any thread.
    static std::string me();
    // Written by the roster load only; an empty id is ignored.
    static void setMe(const std::string& id);
    // Whether a roster load has finished in this process. Until then `me`
    // is only the owner fallback, so whatever is kept per member must wait.
    static bool rosterLoaded();
    static void markRosterLoaded();
    // Tests only: back to the state before any roster load.
    static void resetForTesting();

    static bool isOwner();
    // The owner or a manager.
    static bool seesEverything();
    // Whether the current user holds a named permission ("automations",
    // "resources", "calendarManagement", "teamManagement").
    static bool may(const std::string& permission);
    // The owner, or a manager granted "teamManagement": who may change
    // roles, capacities and archive members on this machine.
    static bool managesTeam();
};

}  // namespace tavik
