#include "core/leads/lead_stage_repair.h"

#include "core/health/health_log.h"
#include "core/leads/stage_move.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace tavik {
namespace {

constexpr const char* kRestoredReason = "restored \u2014 this lead was rebuilt and lost its stage";

std::string stageRepairText(sqlite3_stmt* st, int column) {
    const auto* text = sqlite3_column_text(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

struct PriorStage {
    std::string stage;
    std::string why;
};

// The last stage event of the person before `before`, when it names a stage.
std::optional<PriorStage> priorStage(const std::string& person, double before, const LeadEnv& env) {
    std::optional<PriorStage> out;
    env.db.read([&](sqlite3* db) {
        static const std::string kSql =
            "SELECT title, IFNULL(detail,'') FROM events\n"
            " WHERE person_id = ? AND kind = 'stage' AND occurred_at < ?\n"
            " ORDER BY occurred_at DESC LIMIT 1";
        sqlite3_stmt* st = nullptr;
        if (!TavikDB::prepare(db, kSql, &st)) return;
        if (DemoSeed::bindAll(db, st, kSql, {person, before}) && sqlite3_step(st) == SQLITE_ROW) {
            PriorStage prior{stageRepairText(st, 0), stageRepairText(st, 1)};
            if (!prior.stage.empty()) out = std::move(prior);
        }
        sqlite3_finalize(st);
    });
    return out;
}

}  // namespace

int LeadStageRepair::repairClassifiedOpenings(const std::optional<std::string>& person, const LeadEnv& env) {
    std::vector<std::tuple<std::string, std::string, std::string>> rows;  // opening, person, classification
    env.db.read([&](sqlite3* db) {
        static const std::string kSql =
            "SELECT e.id, e.person_id, classified.title\n"
            "  FROM events e JOIN events classified ON classified.person_id = e.person_id\n"
            " WHERE e.id = 'e_' || e.person_id || '_first'\n"
            "   AND e.kind = 'stage' AND e.title = 'new_lead' AND e.actor_kind = 'system'\n"
            "   AND classified.kind = 'stage' AND classified.title IN ('automation','spam')\n"
            "   AND classified.actor_kind = 'automation'\n"
            "   AND ABS(classified.occurred_at - e.occurred_at) < 1";
        sqlite3_stmt* st = nullptr;
        if (!TavikDB::prepare(db, kSql, &st)) return;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string who = stageRepairText(st, 1);
            if (person && who != *person) continue;
            rows.emplace_back(stageRepairText(st, 0), std::move(who), stageRepairText(st, 2));
        }
        sqlite3_finalize(st);
    });

    static const std::string kRewrite =
        "UPDATE events SET kind = 'source', title = 'Conversation started', detail = ?, updated_at = ?\n"
        " WHERE id = ? AND kind = 'stage' AND title = 'new_lead' AND actor_kind = 'system'";
    int written = 0;
    for (const auto& row : rows) {
        const std::string& opening = std::get<0>(row);
        const std::string& classification = std::get<2>(row);
        const std::string detail = classification == "automation" ? "Received an automated message on Instagram"
                                                                  : "Received a spam message on Instagram";
        const double now = env.clock.now();
        const bool ok = env.db.apply("events", opening, "update", TavikDB::defaultActor(), [&](sqlite3* db) {
            return DemoSeed::exec(db, kRewrite, {detail, now, opening});
        });
        if (ok) ++written;
    }
    return written;
}

bool LeadStageRepair::adoptPriorStage(const std::string& person, const LeadEnv& env) {
    double firstSeen = 0;
    double stageSince = 0;
    std::string stage;
    env.db.read([&](sqlite3* db) {
        static const std::string kSql =
            "SELECT IFNULL(first_seen_at,0), IFNULL(stage_since,0), IFNULL(stage,'')\n"
            "  FROM people WHERE id = ? LIMIT 1";
        sqlite3_stmt* st = nullptr;
        if (!TavikDB::prepare(db, kSql, &st)) return;
        if (DemoSeed::bindAll(db, st, kSql, {person}) && sqlite3_step(st) == SQLITE_ROW) {
            firstSeen = sqlite3_column_double(st, 0);
            stageSince = sqlite3_column_double(st, 1);
            stage = stageRepairText(st, 2);
        }
        sqlite3_finalize(st);
    });
    // Only a lead that has not moved since its row was made.
    if (stage != "new_lead" || firstSeen <= 0 || std::abs(stageSince - firstSeen) >= 1) return false;
    const auto prior = priorStage(person, firstSeen - 1, env);
    if (!prior || prior->stage == "new_lead") return false;
    const std::string why = prior->why.empty() ? std::string(kRestoredReason) : prior->why;
    return StageMove::set(person, prior->stage, StageMove::By::human, why, std::nullopt, env);
}

int LeadStageRepair::sweep(const LeadEnv& env) {
    std::vector<std::string> ids;
    env.db.read([&](sqlite3* db) {
        static const std::string kSql =
            "SELECT p.id FROM people p\n"
            " WHERE p.deleted = 0 AND p.stage = 'new_lead'\n"
            "   AND p.first_seen_at > 0\n"
            "   AND ABS(IFNULL(p.stage_since,0) - p.first_seen_at) < 1\n"
            "   AND EXISTS (SELECT 1 FROM events e\n"
            "                WHERE e.person_id = p.id AND e.kind = 'stage'\n"
            "                  AND e.occurred_at < p.first_seen_at - 1\n"
            "                  AND e.title <> 'new_lead')";
        sqlite3_stmt* st = nullptr;
        if (!TavikDB::prepare(db, kSql, &st)) return;
        while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(stageRepairText(st, 0));
        sqlite3_finalize(st);
    });
    int restored = 0;
    for (const std::string& id : ids) restored += adoptPriorStage(id, env) ? 1 : 0;
    return restored;
}

void LeadStageRepair::runAtLaunch(const LeadEnv& env) {
    repairClassifiedOpenings(std::nullopt, env);
    const int restored = sweep(env);
    if (restored > 0) {
        HealthLog::shared().note(
            "leads", "restored the stage of " + std::to_string(restored) + " rebuilt lead" + (restored == 1 ? "" : "s"),
            false);
    }
}

}  // namespace tavik
