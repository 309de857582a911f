// Lead assignment: the one write that puts a teammate into a lead's setter or
// closer slot (or clears it) and records the hand-off on the lead's timeline,
// both in one change-logged transaction.
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/locked.h"

#include <sqlite3.h>

#include <cmath>

namespace tavik {
namespace {

Locked<TeamStore::ReplyCheck>& replyCheck() {
    static Locked<TeamStore::ReplyCheck> cell;
    return cell;
}

constexpr const char* kEvent =
    "INSERT OR REPLACE INTO events(id, person_id, kind, title, detail, actor_id, actor_kind, ref_table, ref_id, "
    "occurred_at, updated_at) VALUES(?, ?, 'assign', ?, ?, ?, ?, 'team', ?, ?, ?)";

std::string holderQuery(TeamSlot slot) {
    return slot == TeamSlot::setter ? "SELECT IFNULL(setter_id,'') FROM people WHERE id = ?"
                                    : "SELECT IFNULL(closer_id,'') FROM people WHERE id = ?";
}

std::string updateSql(TeamSlot slot) {
    return slot == TeamSlot::setter ? "UPDATE people SET setter_id = ?, updated_at = ? WHERE id = ?"
                                    : "UPDATE people SET closer_id = ?, updated_at = ? WHERE id = ?";
}

}  // namespace

void TeamStore::installReplyCheck(ReplyCheck check) { replyCheck().set(std::move(check)); }

bool TeamStore::mayReply(const std::string& personId) {
    auto check = replyCheck().get();
    if (check) return check(personId);
    // Until the lead's reply rules are installed, only the owner may act on a
    // lead as a person.
    return Actor::isOwner();
}

bool TeamStore::assign(const std::optional<TeamMember>& member, TeamSlot slot, const std::string& personId,
                       LeadActor by, const std::string& why, const std::optional<std::string>& eventId) {
    if (personId.empty()) return false;
    if (by == LeadActor::human && !mayReply(personId)) return false;
    if (member && !member->canHold(slot)) return false;

    // A lead that is not here has no slot to fill: nothing is recorded.
    std::optional<std::string> holder;
    db_.read([&](sqlite3* h) {
        Statement st(h, holderQuery(slot));
        st.bind(1, personId);
        if (st.step() == SQLITE_ROW) holder = st.text(0);
    });
    if (!holder) return false;
    const std::string wanted = member ? member->id : "";
    if (*holder == wanted) return true;

    const double now = clock_.now();
    const std::string slotName = slotText(slot);
    const std::string id = eventId.value_or("assign_" + personId + "_" + slotName + "_" +
                                            std::to_string(static_cast<long long>(std::trunc(now))));
    const std::string title = member ? slotLabel(slot) + ": " + member->name : slotLabel(slot) + " cleared";
    std::string detail = "Unassigned";
    if (member) detail = "Handed to " + member->name + (why.empty() ? "" : " \u2014 " + why);
    const bool human = by == LeadActor::human;
    const std::string actorId = human ? Actor::me() : "tavik";
    const DemoSeed::B holderValue = member ? DemoSeed::B(member->id) : DemoSeed::B(std::monostate{});

    return db_.apply("people", "person/" + personId, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        if (!DemoSeed::exec(h, updateSql(slot), {holderValue, now, personId})) return false;
        if (sqlite3_changes(h) != 1) return false;
        return DemoSeed::exec(h, kEvent,
                              {id, personId, title, detail, actorId, std::string(actorKind(by)), wanted, now, now});
    });
}

}  // namespace tavik
