// Who may reply, asked once per lead among 10,000 people as a setter (so
// every step of the check runs): `LeadAccess::canReply` through the
// workspace store's queue against the raw floor of the same question, the
// private-thread check and `SELECT setter_id, closer_id FROM people WHERE
// id = ?` prepared once on their own connection (aim: at most 1.5x). A tenth
// of the leads have an archived conversation and a third are the setter's.
// Each round asks for 2,000 different leads; warm cache, alternating rounds.
// Run by hand on a Release build:
//   build-bench/bench/bench_can_reply_bench [people]
#include "bench_ratio.h"
#include "core/gateway/account_credential.h"
#include "core/leads/lead_access.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "raw_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRounds = 15;
constexpr int kAsksPerRound = 2000;

bool seed(sqlite3* h, int people) {
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* person = nullptr;
    sqlite3_stmt* thread = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO people(id, display_name, handle, setter_id, closer_id, owner_id, updated_at) "
                       "VALUES(?, ?, ?, ?, 'c1', 'team_owner', 1)",
                       -1, &person, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO threads(id, person_id, channel, private, archived, updated_at) "
                       "VALUES(?, ?, 'instagram', 0, ?, 1)",
                       -1, &thread, nullptr);
    bool ok = person && thread;
    for (int i = 0; ok && i < people; ++i) {
        const std::string id = "p" + std::to_string(i);
        const std::string name = "Lead " + std::to_string(i);
        sqlite3_bind_text(person, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 3, ("@" + id).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 4, i % 3 == 0 ? "m1" : "m2", -1, SQLITE_STATIC);
        ok = sqlite3_step(person) == SQLITE_DONE;
        sqlite3_reset(person);
        const std::string tid = "t_" + id;
        sqlite3_bind_text(thread, 1, tid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(thread, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(thread, 3, i % 10 == 0 ? 1 : 0);
        ok = ok && sqlite3_step(thread) == SQLITE_DONE;
        sqlite3_reset(thread);
    }
    sqlite3_finalize(person);
    sqlite3_finalize(thread);
    sqlite3_exec(h, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    const int people = argc > 1 ? std::atoi(argv[1]) : 10'000;
    tavik::bench::RawStore raw;
    if (!seed(raw.h, people)) {
        std::fprintf(stderr, "seeding failed: %s\n", sqlite3_errmsg(raw.h));
        return 1;
    }
    tavik::TavikDB db(raw.dir.path());
    db.setWriteEnabled([] { return false; });
    if (!db.open()) return 1;
    const tavik::LeadEnv env{db, tavik::Clock::system()};

    // A setter of a team, so no answer comes from the role alone.
    tavik::AccountCredential setter;
    setter.token = "tok";
    setter.email = "setter@example.com";
    setter.team = "team-1";
    setter.role = "setter";
    tavik::AccountCredential::installSource([setter] { return std::optional<tavik::AccountCredential>(setter); });
    tavik::Actor::setMe("m1");

    sqlite3_stmt* privateCheck =
        raw.prepare("SELECT 1 FROM threads WHERE person_id = ? AND (private = 1 OR archived = 1) LIMIT 1");
    sqlite3_stmt* slots = raw.prepare("SELECT setter_id, closer_id FROM people WHERE id = ?");
    if (!privateCheck || !slots) return 1;

    std::vector<std::string> ids;
    for (int i = 0; i < kAsksPerRound; ++i) ids.push_back("p" + std::to_string((i * 7919) % people));

    std::size_t ours = 0, floor = 0;
    auto [mine, raws] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            ours = 0;
            for (const auto& id : ids) ours += tavik::LeadAccess::canReply(id, env) ? 1 : 0;
            return msSince(start) / kAsksPerRound;
        },
        [&] {
            const auto start = BenchClock::now();
            floor = 0;
            const std::string me = "m1";
            for (const auto& id : ids) {
                sqlite3_bind_text(privateCheck, 1, id.c_str(), -1, SQLITE_STATIC);
                const bool hidden = sqlite3_step(privateCheck) == SQLITE_ROW;
                sqlite3_reset(privateCheck);
                if (hidden) continue;
                sqlite3_bind_text(slots, 1, id.c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(slots) == SQLITE_ROW) {
                    const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(slots, 0));
                    const auto* c = reinterpret_cast<const char*>(sqlite3_column_text(slots, 1));
                    floor += (s && me == s) || (c && me == c) ? 1 : 0;
                }
                sqlite3_reset(slots);
            }
            return msSince(start) / kAsksPerRound;
        });
    tavik::AccountCredential::installSource(nullptr);
    std::printf("%d people; per round: ours may reply to %zu, raw %zu\n", people, ours, floor);
    tavik::bench::printRatio("LeadAccess::canReply, one lead", mine, raws, 1.5);
    return ours == floor ? 0 : 1;
}
