// Private leads on a workspace of 50,000 conversations (one lead each, one
// in fifty private and one in a hundred archived):
//   - `PrivateLeads::isPrivate` p99 over random leads against the same
//     statement prepared once on a second connection to the same file and
//     bound, stepped and reset raw (aim: ratio at most 1.5);
//   - the owner's reconcile pass when nothing changed against the raw
//     DISTINCT query stepped into a set (aim: ratio at most 1.2).
// Rounds alternate ours and the floor, so a shared machine's noise falls on
// both. Prints the times and the ratios. Run by hand on a Release build:
//   build-bench/bench/bench_leads_bench
#include "core/leads/private_leads.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "support/temp_home.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kConversations = 50'000;
constexpr int kRounds = 8;
constexpr int kLookupsPerRound = 20'000;
constexpr int kPassesPerRound = 50;

double seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

void seedLeads(tavik::TavikDB& db) {
    db.writeLocal([](sqlite3* h) {
        sqlite3_stmt* people = nullptr;
        sqlite3_stmt* threads = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO people(id, display_name, handle, updated_at) VALUES(?,?,?,1)", -1, &people,
                           nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO threads(id, person_id, channel, private, archived, updated_at) "
                           "VALUES(?,?,'instagram',?,?,1)",
                           -1, &threads, nullptr);
        for (int i = 0; i < kConversations; ++i) {
            const std::string p = "p" + std::to_string(i);
            const std::string name = "Lead Number" + std::to_string(i);
            sqlite3_bind_text(people, 1, p.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(people, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(people, 3, ("lead" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(people);
            sqlite3_reset(people);
            sqlite3_bind_text(threads, 1, ("t" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(threads, 2, p.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(threads, 3, i % 50 == 0 ? 1 : 0);
            sqlite3_bind_int(threads, 4, i % 100 == 7 ? 1 : 0);
            sqlite3_step(threads);
            sqlite3_reset(threads);
        }
        sqlite3_finalize(people);
        sqlite3_finalize(threads);
        return true;
    });
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

struct Side {
    std::vector<double> perRound;  // p99 (lookups) or mean (passes), per round
    double min() const { return *std::min_element(perRound.begin(), perRound.end()); }
    double median() const { return percentile(perRound, 0.5); }
};

}  // namespace

int main() {
    using namespace tavik;
    test::TempHome home;
    TavikDB db(home.path() / "db");
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return 1;
    seedLeads(db);
    const LeadEnv env{db, Clock::system()};

    sqlite3* raw = nullptr;
    sqlite3_open_v2((home.path() / "db" / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* one = nullptr;
    sqlite3_prepare_v2(raw, "SELECT 1 FROM threads WHERE person_id = ? AND (private = 1 OR archived = 1) LIMIT 1", -1,
                       &one, nullptr);
    sqlite3_stmt* distinct = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT DISTINCT person_id FROM threads WHERE (private = 1 OR archived = 1) "
                       "AND person_id IS NOT NULL AND person_id <> ''",
                       -1, &distinct, nullptr);

    std::mt19937 rng(20261217u);
    std::uniform_int_distribution<int> pick(0, kConversations - 1);
    std::vector<std::string> people(kLookupsPerRound);
    volatile int sink = 0;

    // Nobody signed in counts as the owner; the first pass forgets them all
    // (no gateway: the service erasures fail quietly), later ones find nothing.
    PrivateLeads::reconcileOwnerOnly(env);
    PrivateLeads::settleErasures();

    Side ours, floor, oursPass, floorPass;
    for (int round = 0; round < kRounds; ++round) {
        for (auto& p : people) p = "p" + std::to_string(pick(rng));
        std::vector<double> times(kLookupsPerRound);
        for (int i = 0; i < kLookupsPerRound; ++i) {
            const auto start = Steady::now();
            sink = sink + (PrivateLeads::isPrivate(people[i], env) ? 1 : 0);
            times[i] = seconds(Steady::now() - start);
        }
        ours.perRound.push_back(percentile(times, 0.99));
        for (int i = 0; i < kLookupsPerRound; ++i) {
            const auto start = Steady::now();
            sqlite3_bind_text(one, 1, people[i].c_str(), -1, SQLITE_TRANSIENT);
            sink = sink + (sqlite3_step(one) == SQLITE_ROW ? 1 : 0);
            sqlite3_reset(one);
            times[i] = seconds(Steady::now() - start);
        }
        floor.perRound.push_back(percentile(times, 0.99));

        auto start = Steady::now();
        for (int i = 0; i < kPassesPerRound; ++i) PrivateLeads::reconcileOwnerOnly(env);
        oursPass.perRound.push_back(seconds(Steady::now() - start) / kPassesPerRound);
        start = Steady::now();
        for (int i = 0; i < kPassesPerRound; ++i) {
            std::set<std::string> ids;
            while (sqlite3_step(distinct) == SQLITE_ROW)
                ids.emplace(reinterpret_cast<const char*>(sqlite3_column_text(distinct, 0)));
            sqlite3_reset(distinct);
            sink = sink + static_cast<int>(ids.size());
        }
        floorPass.perRound.push_back(seconds(Steady::now() - start) / kPassesPerRound);
    }
    sqlite3_finalize(one);
    sqlite3_finalize(distinct);
    sqlite3_close_v2(raw);

    std::printf("isPrivate p99: ours %.2f us, raw %.2f us (median of rounds); ratio median %.2f, min %.2f\n",
                ours.median() * 1e6, floor.median() * 1e6, ours.median() / floor.median(), ours.min() / floor.min());
    std::printf("reconcile, nothing changed: ours %.1f us, raw DISTINCT %.1f us; ratio median %.2f, min %.2f\n",
                oursPass.median() * 1e6, floorPass.median() * 1e6, oursPass.median() / floorPass.median(),
                oursPass.min() / floorPass.min());
    return 0;
}
