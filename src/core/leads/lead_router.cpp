#include "core/leads/lead_router.h"

#include "core/gateway/tavik_sync.h"
#include "core/messaging/ig_hooks.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace tavik {
namespace {

constexpr const char* kInsert =
    "INSERT OR REPLACE INTO routing_decisions(id, person_id, slot, rule_id, rule_name, member_id, member_name, why, "
    "at) VALUES(?, ?, 'setter', ?, ?, ?, ?, ?, ?)";

SerialQueue& ownQueue() {
    // Lives as long as the program; waits still pending at exit are dropped.
    static SerialQueue queue("tavik.leads.route");
    return queue;
}

struct Routing {
    std::string person;
    std::string igsid;
    LeadRouter::Env env;
};

std::optional<nlohmann::json> ask(const Routing& routing) {
    try {
        const nlohmann::json body = {{"igsid", routing.igsid}};
        const nlohmann::json reply = routing.env.call ? routing.env.call(LeadRouter::kPath, body)
                                                      : TavikSync::callGateway(LeadRouter::kPath, body);
        if (!reply.is_object() || reply.empty()) return std::nullopt;
        const auto decision = reply.find("decision");
        if (decision == reply.end() || !decision->is_object()) return std::nullopt;
        return *decision;
    } catch (...) {
        // Any failure is one failed attempt; the routing never reports it.
        return std::nullopt;
    }
}

void attempt(std::shared_ptr<const Routing> routing, int tried) {
    auto decision = ask(*routing);
    if (!decision && tried + 1 < LeadRouter::kAttempts) {
        SerialQueue& queue = routing->env.queue ? *routing->env.queue : ownQueue();
        queue.asyncAfter(LeadRouter::kWait, [routing, tried] { attempt(routing, tried + 1); });
        return;
    }
    // The roster is read on the main thread.
    MainThread::post([routing, decision = std::move(decision)] {
        LeadRouter::apply(routing->person, decision, routing->env);
        if (routing->env.done) routing->env.done();
    });
}

std::optional<std::string> textAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Who holds the lead's setter slot now; empty when nobody, when the person is
// unknown or when the store is not open.
std::string currentSetter(TavikDB& db, const std::string& person) {
    std::string holder;
    db.read([&](sqlite3* h) {
        Statement st(h, "SELECT IFNULL(setter_id,'') FROM people WHERE id = ?");
        if (!st) return;
        st.bind(1, person);
        if (st.step() == SQLITE_ROW) holder = st.text(0);
    });
    return holder;
}

}  // namespace

void LeadRouter::fromServer(const std::string& person, const std::string& igsid, Env env) {
    auto routing = std::make_shared<const Routing>(Routing{person, igsid, std::move(env)});
    SerialQueue& queue = routing->env.queue ? *routing->env.queue : ownQueue();
    queue.async([routing] { attempt(routing, 0); });
}

void LeadRouter::apply(const std::string& person, const std::optional<nlohmann::json>& decision, const Env& env) {
    if (!decision || !decision->is_object() || decision->empty()) return;
    const auto memberId = textAt(*decision, "memberId");
    if (!memberId) return;
    TeamStore& team = env.team ? *env.team : TeamStore::shared();
    std::optional<TeamMember> member;
    for (const auto& m : team.members())
        if (m.id == *memberId && m.active) {
            member = m;
            break;
        }
    if (!member) return;

    const LeadEnv leads = env.leads ? *env.leads : LeadEnv::app();
    // A lead that already has a setter keeps it; the decision is not recorded.
    if (!currentSetter(leads.db, person).empty()) return;
    // A refusal (a role that cannot hold the slot) still leaves the record of
    // what the service decided.
    team.assign(member, TeamSlot::setter, person, LeadActor::automation, "", "assign_" + person + "_setter_routed");

    const std::string ruleId = textAt(*decision, "ruleId").value_or("");
    const auto at = decision->find("at");
    const double when = at != decision->end() && at->is_number() ? at->get<double>() : std::trunc(leads.clock.now());
    const std::string id = "route_" + person + "_setter";
    leads.db.apply("routing_decisions", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kInsert,
                              {id, person, ruleId.empty() ? DemoSeed::B(std::monostate{}) : DemoSeed::B(ruleId),
                               textAt(*decision, "ruleName").value_or(""), member->id, member->name,
                               textAt(*decision, "why").value_or(""), when});
    });
}

void LeadRouter::wire() {
    IGHooks hooks = IGHooks::installed();
    hooks.routeLead = [](const std::string& person, const std::string& igsid) { fromServer(person, igsid); };
    IGHooks::install(std::move(hooks));
}

}  // namespace tavik
