#include "core/leads/tag_decisions.h"

#include "core/messaging/corrections.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/serial_queue.h"
#include "core/util/stable_hash.h"

#include <cmath>

namespace tavik {
namespace {

// The learning passes run one at a time off the caller's thread. Never
// destroyed: quitting does not wait for a pass in flight.
SerialQueue& learnQueue() {
    static auto* queue = new SerialQueue("tavik.leads.learn");
    return *queue;
}

}  // namespace

std::optional<std::string> TagDecisions::priorWhy(const std::string& person, const std::string& tag,
                                                  const LeadEnv& env) {
    std::optional<std::string> why;
    env.db.read([&](sqlite3* h) {
        Statement st(h, R"(SELECT COALESCE(why,'') FROM tag_reviews WHERE person_id = ? AND tag_id = ?
UNION ALL
SELECT COALESCE(why,'') FROM person_tags WHERE person_id = ? AND tag_id = ? AND by = 'ai'
LIMIT 1)");
        if (st && st.bind(1, person).bind(2, tag).bind(3, person).bind(4, tag).step() == SQLITE_ROW) why = st.text(0);
    });
    return why;
}

std::string TagDecisions::decisionId(const std::string& person, const std::string& tag, const std::string& decision,
                                     double at) {
    // The decision is part of the id, so removing and re-adding a tag within
    // one second keeps both verdicts.
    return "td_" + stableHash36(person + "|" + tag + "|" + decision + "|" +
                                std::to_string(static_cast<long long>(std::trunc(at))));
}

void TagDecisions::record(const std::string& person, const std::string& tag, const std::string& decision,
                          const std::string& why, const LeadEnv& env) {
    const std::string said = priorWhy(person, tag, env).value_or("the tag \u201c" + tag + "\u201d");
    const bool kept = decision == "yes";
    Corrections::record(env.db, Corrections::Subject::tag, person, said, kept ? "" : "not this tag", why, tag,
                        kept ? Corrections::Verdict::right : Corrections::Verdict::wrong, Actor::me(), env.clock);
    const double now = env.clock.now();
    const std::string id = decisionId(person, tag, decision, now);
    env.db.apply("tag_decisions", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h,
                              "INSERT OR IGNORE INTO tag_decisions(id, person_id, tag_id, decision, why, at)\n"
                              "VALUES(?,?,?,?,?,?)",
                              {id, person, tag, decision, why, now});
    });
}

void TagLearn::learn(const std::string& label, const std::string& person, bool dry) {
    learn(label, person, dry, OSMirror::shared());
}

void TagLearn::learn(const std::string& label, const std::string& person, bool dry, OSMirror& mirror) {
    if (label.empty() || person.empty() || dry) return;
    learnQueue().async([&mirror] { mirror.tick(); });
}

void TagLearn::settle() {
    learnQueue().sync([] {});
}

}  // namespace tavik
