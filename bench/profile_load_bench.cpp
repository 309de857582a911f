// The profile tab's load of one lead among 10,000 people with stored reads:
// the contact record and the stored read (its JSON decoded) through the
// workspace store's queue, against the same two statements prepared once on
// their own connection, bound and stepped raw with every column read (aim:
// at most 1.5x). Measured twice: the tab's own load (both statements in one
// trip to the queue) and `ProfileQuery::load` then `SummaryStore::load`, a
// trip each. Each round loads 2,000 different leads;
// warm cache, alternating rounds so a shared machine's noise falls on both.
// Run by hand on a Release build:
//   build-bench/bench/bench_profile_load_bench [people]
#include "bench_ratio.h"
#include "core/leads/profile_query.h"
#include "core/leads/profile_tab_model.h"
#include "core/leads/summary_store.h"
#include "core/store/tavik_db.h"
#include "raw_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRounds = 15;
constexpr int kLoadsPerRound = 2000;

// A read of the size the service writes: a reading, a few items per list.
constexpr const char* kBody =
    R"({"reading":"Runs a small studio and wants a steadier flow of clients before the summer.",)"
    R"("pains":["Bookings drop every August","Spends evenings answering the same questions"],)"
    R"("outcomes":["Twenty regular clients","Weekends off"],)"
    R"("quotes":["I just want it to run without me","We tried ads, it burned money"],)"
    R"("questions":["How long until it pays for itself?"],"budget":"around 2k",)"
    R"("objection":"Worried about the time it takes","objection_kind":"time","sentiment":"positive",)"
    R"("next":"Show the onboarding plan"})";

bool seed(sqlite3* h, int people) {
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* person = nullptr;
    sqlite3_stmt* summary = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO people(id, display_name, handle, email, phone, source, source_detail, setter_id, "
                       "closer_id, owner_id, first_seen_at, last_activity_at, ig_followers, ig_verified, follows_us, "
                       "we_follow, updated_at) VALUES(?, ?, ?, ?, '+1 555 0100', 'instagram', 'ad', 'm1', 'm2', "
                       "'team_owner', 1700000000, 1700100000, ?, 1, 0, NULL, 1)",
                       -1, &person, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO summaries(id, person_id, kind, body, source_count, source_last_at, generated_at, "
                       "updated_at) VALUES(?, ?, 'chat', ?, 24, 1700090000, 1700100000, 1700100000)",
                       -1, &summary, nullptr);
    bool ok = person && summary;
    for (int i = 0; ok && i < people; ++i) {
        const std::string id = "p" + std::to_string(i);
        const std::string name = "Lead " + std::to_string(i);
        const std::string handle = "@lead_" + std::to_string(i);
        const std::string email = "lead" + std::to_string(i) + "@example.com";
        sqlite3_bind_text(person, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 3, handle.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 4, email.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(person, 5, 100 + i);
        ok = sqlite3_step(person) == SQLITE_DONE;
        sqlite3_reset(person);
        const std::string sid = "s" + std::to_string(i);
        sqlite3_bind_text(summary, 1, sid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(summary, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(summary, 3, kBody, -1, SQLITE_STATIC);
        ok = ok && sqlite3_step(summary) == SQLITE_DONE;
        sqlite3_reset(summary);
    }
    sqlite3_finalize(person);
    sqlite3_finalize(summary);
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

    // The statements the two loads run, word for word.
    sqlite3_stmt* person = raw.prepare(
        "SELECT id, display_name, handle, email, phone, source, source_detail,\n"
        "       setter_id, closer_id, owner_id, first_seen_at, last_activity_at,\n"
        "       ig_followers, ig_verified, follows_us, we_follow\n"
        "  FROM people WHERE id = ? AND deleted = 0");
    sqlite3_stmt* summary = raw.prepare(
        "SELECT body, source_count, source_last_at, generated_at\n"
        "  FROM summaries WHERE person_id = ? AND kind = ?");
    if (!person || !summary) return 1;

    std::vector<std::string> ids;
    for (int i = 0; i < kLoadsPerRound; ++i) ids.push_back("p" + std::to_string((i * 7919) % people));

    std::size_t found = 0, rows = 0;
    auto floorLoad = [&] {
        const auto start = BenchClock::now();
        rows = 0;
        for (const auto& id : ids) {
            sqlite3_bind_text(person, 1, id.c_str(), -1, SQLITE_STATIC);
            rows += tavik::bench::stepEveryColumn(person);
            sqlite3_bind_text(summary, 1, id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(summary, 2, "chat", -1, SQLITE_STATIC);
            rows += tavik::bench::stepEveryColumn(summary);
        }
        return msSince(start) / kLoadsPerRound;
    };
    auto [tab, tabFloor] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            found = 0;
            for (const auto& id : ids) {
                const auto loaded = tavik::ProfileTabModel::load(db, id, true);
                found += (loaded.person.id.empty() ? 0 : 1) + (loaded.chat && !loaded.chat->isEmpty() ? 1 : 0);
            }
            return msSince(start) / kLoadsPerRound;
        },
        floorLoad);
    std::printf("%d people; per round: ours found %zu, raw stepped %zu rows\n", people, found, rows);
    tavik::bench::printRatio("profile tab load, one lead", tab, tabFloor, 1.5);

    auto [twoCalls, twoFloor] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            found = 0;
            for (const auto& id : ids) {
                const auto p = tavik::ProfileQuery::load(db, id);
                const auto s = tavik::SummaryStore::load(db, id, "chat");
                found += (p ? 1 : 0) + (s && !s->isEmpty() ? 1 : 0);
            }
            return msSince(start) / kLoadsPerRound;
        },
        floorLoad);
    tavik::bench::printRatio("ProfileQuery::load + SummaryStore::load, one lead", twoCalls, twoFloor, 1.5);
    return 0;
}
