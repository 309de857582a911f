#include "core/leads/stage_move.h"

#include "core/leads/private_leads.h"
#include "core/messaging/corrections.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/team/actor.h"
#include "core/util/clock.h"

#include <cmath>

namespace tavik {
namespace {

const TavikSchema::Stage* stageOf(const std::string& key) {
    for (const auto& stage : TavikSchema::stages())
        if (stage.key == key) return &stage;
    return nullptr;
}

constexpr const char* kStageEvent = R"(INSERT OR REPLACE INTO events
  (id, person_id, kind, title, detail, actor_id, actor_kind,
   ref_table, ref_id, occurred_at, updated_at)
VALUES(?,?,'stage',?,?,?,?,?,?,?,?))";

}  // namespace

std::string StageMove::label(const std::string& key) {
    const auto* stage = stageOf(key);
    return stage ? stage->label : key;
}

bool StageMove::set(const std::string& person, const std::string& to, By by, const std::string& why,
                    const std::optional<Ref>& ref, const LeadEnv& env) {
    // The assistant proposes; only a person or an automation moves.
    if (by == By::ai) return false;
    if (person.empty() || to.empty() || !stageOf(to)) return false;
    if (PrivateLeads::isPrivate(person, env) && !(by == By::human && Actor::isOwner())) return false;
    const std::string from = current(person, env);
    if (from == to) return false;
    const auto reason = by == By::human ? lastReason(person, env) : std::nullopt;

    const double now = env.clock.now();
    const std::string eventId = "stage_" + person + "_" + std::to_string(static_cast<long long>(std::trunc(now)));
    const DemoSeed::B actorId = by == By::human ? DemoSeed::B(Actor::me()) : DemoSeed::B(std::string("tavik"));
    const DemoSeed::B refTable = ref ? DemoSeed::B(ref->first) : DemoSeed::B(std::monostate{});
    const DemoSeed::B refId = ref ? DemoSeed::B(ref->second) : DemoSeed::B(std::monostate{});
    const bool moved =
        env.db.apply("people", TavikSchema::personKey(person), "update", TavikDB::defaultActor(), [&](sqlite3* h) {
            if (!DemoSeed::exec(h, "UPDATE people SET stage = ?, stage_since = ?, updated_at = ? WHERE id = ?",
                                {to, now, now, person}))
                return false;
            // A lead without a row has no stage to move: no event either.
            if (sqlite3_changes(h) == 0) return false;
            return DemoSeed::exec(
                h, kStageEvent,
                {eventId, person, to, why, actorId, std::string(actorKind(by)), refTable, refId, now, now});
        });
    if (!moved) return false;
    // The override is kept only once the move it judges has happened.
    if (reason) {
        Corrections::record(env.db, Corrections::Subject::stage, person, label(from) + " \u2014 " + *reason, label(to),
                            why, to, Corrections::Verdict::wrong, Actor::me(), env.clock);
    }
    // The automation engine drops "stage_changed" events on this machine, so
    // nothing is handed to it.
    return true;
}

std::string StageMove::current(const std::string& person, const LeadEnv& env) {
    std::string stage;
    env.db.read([&](sqlite3* h) {
        Statement st(h, "SELECT stage FROM people WHERE id = ?");
        if (st && st.bind(1, person).step() == SQLITE_ROW) stage = st.text(0);
    });
    return stage;
}

std::optional<std::string> StageMove::lastReason(const std::string& person, const LeadEnv& env) {
    if (person.empty()) return std::nullopt;
    std::optional<std::string> reason;
    env.db.read([&](sqlite3* h) {
        Statement st(h, R"(SELECT detail FROM events
 WHERE person_id = ? AND kind = 'stage' AND actor_kind = 'ai'
   AND IFNULL(detail,'') <> ''
 ORDER BY occurred_at DESC LIMIT 1)");
        if (st && st.bind(1, person).step() == SQLITE_ROW) {
            std::string detail = st.text(0);
            if (!detail.empty()) reason = std::move(detail);
        }
    });
    return reason;
}

}  // namespace tavik
