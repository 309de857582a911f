#pragma once
// The workspace's team roster as kept on this machine: the active rows of the
// local team table in roster order (owners first, then by name), which member
// the signed-in user is, the owner's seed row, and the roster's writes: role,
// archive, capacity, invitations and lead assignment. Every write is one
// change-logged write, so the change mirror takes it to the team's other
// machines.
//
// Lives on the main thread: its operations are called there and wait while
// their statements run on the database's queue. Every load ends with the
// in-process notification "tavik.team.changed"; observers are told only when
// the member list itself changed.
//
// Roles, capacities and archiving may be changed by the owner or by a
// manager granted "teamManagement"; nobody makes a member "owner" here.
#include "core/team/lead_actor.h"
#include "core/team/team_member.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tavik {

class Clock;
class OSMirror;
class TavikDB;
class TeamSeats;

class TeamStore {
public:
    static constexpr const char* kOwnerId = "team_owner";
    static constexpr const char* kMemberId = "team_member";
    static constexpr const char* kChanged = "tavik.team.changed";

    struct InviteResult {
        std::optional<TeamMember> member;
        bool sent = false;
        std::optional<std::string> error;
    };
    // Who may reply to a lead (so may assign it as a person). Installed by the
    // lead assignment rules; until then only the owner may.
    using ReplyCheck = std::function<bool(const std::string& personId)>;

    // The store of the workspace database, created on first use.
    static TeamStore& shared();

    explicit TeamStore(TavikDB& db);
    TeamStore(TavikDB& db, const Clock& clock);
    TeamStore(const TeamStore&) = delete;
    TeamStore& operator=(const TeamStore&) = delete;

    const std::vector<TeamMember>& members() const { return members_; }
    // Told on the main thread when a load changed the member list.
    [[nodiscard]] Subscription observe(std::function<void()> changed);

    void load();
    // The signed-in user's member id; never empty.
    std::string meId() const;
    // Writes the owner row when the roster is empty, for an owner session or a
    // solo workspace only.
    void seedOwnerIfEmpty();

    bool setRole(const TeamMember& member, const std::string& role);
    bool archive(const TeamMember& member, bool revoke);
    bool setCapacity(const TeamMember& member, long long leads, long long convos);
    // Withdraws a person's access on the server in the background (owner or
    // manager only); the reply updates the team on the server.
    void revokeAccess(const std::string& email);

    // Asks the server to invite, then records the teammate here; `done` runs
    // on the main thread (at once when the form's values are refused).
    void invite(const std::string& name, const std::string& email, const std::string& role,
                std::function<void(InviteResult)> done);

    // Puts `member` into the lead's slot (none clears it) with its timeline
    // event, in one logged write. True when the slot now holds the member.
    bool assign(const std::optional<TeamMember>& member, TeamSlot slot, const std::string& personId, LeadActor by,
                const std::string& why, const std::optional<std::string>& eventId = std::nullopt);
    static void installReplyCheck(ReplyCheck check);
    // Whether the signed-in user may act on the lead as a person.
    static bool mayReply(const std::string& personId);

    // The team on the server this store feeds and is fed by (the shared one
    // unless set).
    void useSeats(TeamSeats& seats) { seats_ = &seats; }
    TeamSeats& seats();

    // Reloads on the main thread whenever the mirror brings team rows.
    void followMirror(OSMirror& mirror);

private:
    bool write(const std::string& key, const std::string& op, const std::function<bool(sqlite3*)>& body);
    bool recordInvite(const std::string& id, bool isNew, const std::string& name, const std::string& email,
                      const std::string& role);
    void finishInvite(const nlohmann::json& reply, const std::string& name, const std::string& email,
                      const std::string& role, const std::optional<TeamMember>& existing, const std::string& proposedId,
                      const std::function<void(InviteResult)>& done);

    TavikDB& db_;
    const Clock& clock_;
    TeamSeats* seats_ = nullptr;
    std::vector<TeamMember> members_;
    Subscribers<> observers_;
    PostGuard guard_;
};

}  // namespace tavik
