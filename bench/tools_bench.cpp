// The conversation tools' reads against the SQLite C API stepping the same
// statements on the same file:
//   - `MessageSearch::people` over 200,000 messages in 5,000 threads against
//     the same search statement prepared, bound and stepped raw (aim: ratio
//     at most 1.1 and under 20 ms a call);
//   - `TimelineQuery::load` of a lead with 2,000 events, 500 link sends and
//     500 clicks against its statements stepped raw, every column read
//     (aim: ratio at most 1.5).
// The two sides run in alternating blocks, so the noise of a shared machine
// falls on both alike. Prints the times per call and the ratios. Run by hand
// on a Release build:
//   build/bench/bench_tools_bench
#include "core/messaging/message_search.h"
#include "core/messaging/timeline_query.h"
#include "core/platform/time_format.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/util/clock.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kThreads = 5'000;
constexpr int kMessages = 200'000;
constexpr int kEvents = 2'000;
constexpr int kSends = 500;

fs::path freshFolder(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("tavik-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

bool run(sqlite3* h, const std::string& sql) {
    return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Inserts rows through one statement, `bind(st, i)` filling row i.
void fill(sqlite3* h, const char* sql, int count, const std::function<void(sqlite3_stmt*, int)>& bind) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    for (int i = 0; i < count; ++i) {
        sqlite3_reset(st);
        bind(st, i);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

void text(sqlite3_stmt* st, int index, const std::string& value) {
    sqlite3_bind_text(st, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

void seed(tavik::TavikDB& db) {
    static const char* words[] = {"hello",  "coaching", "program", "price",  "call",  "tomorrow", "week",  "goal",
                                  "budget", "results",  "time",    "thanks", "great", "maybe",    "later", "course"};
    db.writeLocal([](sqlite3* h) {
        fill(h, "INSERT INTO threads(id, person_id, channel, updated_at, private) VALUES(?,?,'ig',1,?)", kThreads,
             [](sqlite3_stmt* st, int i) {
                 text(st, 1, "t" + std::to_string(i));
                 text(st, 2, "p" + std::to_string(i));
                 sqlite3_bind_int(st, 3, i % 50 == 0 ? 1 : 0);
             });
        fill(h,
             "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
             "VALUES(?,?,?,'text',?,?,1)",
             kMessages, [](sqlite3_stmt* st, int i) {
                 std::string body;
                 unsigned x = static_cast<unsigned>(i) * 2654435761u;
                 for (int w = 0; w < 12; ++w, x = x * 1103515245u + 12345u)
                     body += std::string(words[(x >> 16) % 16]) + " ";
                 if (i % 97 == 0) body += "pricing sheet";
                 text(st, 1, "m" + std::to_string(i));
                 text(st, 2, "t" + std::to_string(i % kThreads));
                 text(st, 3, i % 2 ? "in" : "out");
                 text(st, 4, body);
                 sqlite3_bind_double(st, 5, 1'700'000'000.0 + i);
             });
        // One lead with a long history.
        run(h,
            "INSERT INTO team(id, name, email, avatar_path, updated_at) VALUES "
            "('m1','Mia','mia@x.io','/a/m1.png',1), ('m2','Cal','cal@x.io','/a/m2.png',1)");
        run(h,
            "INSERT INTO links(id, label, target_url, og_image_path, created_at, updated_at) VALUES "
            "('l1','Price sheet','https://www.example.com/p','/img/l1.png',1,1), "
            "('l2','Intro','https://youtu.be/dQw4w9WgXcQ','',1,1)");
        fill(h,
             "INSERT INTO events(id, person_id, kind, title, detail, actor_id, actor_kind, occurred_at, updated_at) "
             "VALUES(?,'p1',?,?,?,?, 'human', ?, 1)",
             kEvents, [](sqlite3_stmt* st, int i) {
                 static const char* kinds[] = {"stage", "note", "assign", "call", "comment"};
                 const std::string kind = kinds[i % 5];
                 text(st, 1, "e" + std::to_string(i));
                 text(st, 2, kind);
                 text(st, 3,
                      kind == "stage"    ? "qualified"
                      : kind == "assign" ? "Closer: Cal"
                                         : "m2: line " + std::to_string(i));
                 text(st, 4, "detail " + std::to_string(i));
                 text(st, 5, i % 2 ? "m1" : "MIA@X.IO");
                 sqlite3_bind_double(st, 6, 1'700'000'000.0 + i * 60);
             });
        fill(h,
             "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at, send_state) "
             "VALUES(?, 't1', 'out', 'text', 'link', ?, 1, 'sent')",
             kSends, [](sqlite3_stmt* st, int i) {
                 text(st, 1, "lm" + std::to_string(i));
                 sqlite3_bind_double(st, 2, 1'700'000'000.0 + i * 90);
             });
        fill(h,
             "INSERT INTO link_sends(id, link_id, person_id, slug, message_id, sent_by, sent_at) "
             "VALUES(?, ?, 'p1', ?, ?, 'm1', 1)",
             kSends, [](sqlite3_stmt* st, int i) {
                 text(st, 1, "s" + std::to_string(i));
                 text(st, 2, i % 4 ? "l1" : "l2");
                 text(st, 3, "slug" + std::to_string(i));
                 text(st, 4, "lm" + std::to_string(i));
             });
        fill(h, "INSERT INTO link_clicks(id, link_id, link_send_id, person_id, at) VALUES(?, ?, ?, 'p1', ?)", kSends,
             [](sqlite3_stmt* st, int i) {
                 text(st, 1, "c" + std::to_string(i));
                 text(st, 2, i % 4 ? "l1" : "l2");
                 text(st, 3, "s" + std::to_string(i));
                 sqlite3_bind_double(st, 4, 1'700'000'030.0 + i * 90);
             });
        return true;
    });
}

// Steps `sql` with the person bound, reading every column as the query does.
std::size_t stepAll(sqlite3* h, const std::string& sql, const char* bound) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return 0;
    if (bound) sqlite3_bind_text(st, 1, bound, -1, SQLITE_TRANSIENT);
    std::size_t bytes = 0;
    std::vector<std::string> row;
    while (sqlite3_step(st) == SQLITE_ROW) {
        row.clear();
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* p = sqlite3_column_text(st, c);
            row.emplace_back(p ? reinterpret_cast<const char*>(p) : "");
            bytes += row.back().size();
        }
    }
    sqlite3_finalize(st);
    return bytes;
}

struct Side {
    std::function<void()> call;
    double seconds = 0;
};

std::pair<double, double> race(Side& a, Side& b, int calls, int block) {
    for (int done = 0, round = 0; done < calls; done += block, ++round) {
        Side* order[2] = {&a, &b};
        if (round % 2) std::swap(order[0], order[1]);
        for (Side* side : order) {
            const auto start = Steady::now();
            for (int i = 0; i < block; ++i) side->call();
            side->seconds += std::chrono::duration<double>(Steady::now() - start).count();
        }
    }
    return {a.seconds / calls, b.seconds / calls};
}

}  // namespace

int main() {
    const fs::path dir = freshFolder("tools");
    tavik::TavikDB db(dir);
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return 1;
    seed(db);
    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);

    const char* searchSql =
        "SELECT DISTINCT t.person_id\nFROM msg_fts f\nJOIN messages m ON m.rowid = f.rowid\n"
        "JOIN threads  t ON t.id = m.thread_id\nWHERE msg_fts MATCH ? AND IFNULL(t.private, 0) = 0\nLIMIT ?";
    std::size_t found = 0;
    Side ours{[&] { found += tavik::MessageSearch::people(db, "pricing sh", 300).size(); }};
    Side bare{[&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, searchSql, -1, &st, nullptr);
        const std::string query = tavik::MessageSearch::ftsQuery("pricing sh");
        sqlite3_bind_text(st, 1, query.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 300);
        std::set<std::string> people;
        while (sqlite3_step(st) == SQLITE_ROW) people.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        found += people.size();
    }};
    auto [searchOurs, searchBare] = race(ours, bare, 200, 20);
    std::printf("MessageSearch::people   %8.3f ms   raw %8.3f ms   ratio %.2f   (aim <= 1.10, < 20 ms)\n",
                searchOurs * 1e3, searchBare * 1e3, searchOurs / searchBare);

    tavik::ManualClock clock;
    tavik::TimeFormat format("UTC", "en_US", clock);
    std::size_t lines = 0;
    Side timeline{[&] { lines += tavik::TimelineQuery::load(db, "p1", format).size(); }};
    const std::string eventsSql =
        "SELECT id, kind, title, detail, actor_id, actor_kind,\nref_table, ref_id, occurred_at\n"
        "FROM events e\nWHERE person_id = ? AND " +
        tavik::TavikSchema::sqlEventMoneyIsReal("e") + "\nORDER BY occurred_at ASC";
    const std::vector<std::pair<std::string, const char*>> statements = {
        {"SELECT id, name, IFNULL(avatar_path,''), IFNULL(email,'') FROM team", nullptr},
        {eventsSql, "p1"},
        {"SELECT s.id, IFNULL(l.label,''), IFNULL(l.placement,''), IFNULL(l.target_url,''), m.sent_at, s.link_id, "
         "IFNULL(s.sent_by,''), IFNULL(l.og_image_path,''), IFNULL(a.name,'') FROM link_sends s LEFT JOIN links l ON "
         "l.id = s.link_id JOIN messages m ON m.id = s.message_id JOIN threads th ON th.id = m.thread_id AND "
         "th.person_id = s.person_id LEFT JOIN automations a ON a.id = m.automation_id WHERE s.person_id = ? AND "
         "m.direction = 'out' AND m.sent_at > 0 AND IFNULL(m.send_state,'sent') = 'sent' AND m.hidden_at IS NULL",
         "p1"},
        {"SELECT c.id, IFNULL(l.label,''), c.at, IFNULL(c.link_id,''), CASE WHEN m.direction = 'out' AND "
         "IFNULL(m.send_state,'sent') = 'sent' AND m.hidden_at IS NULL AND th.person_id = c.person_id THEN "
         "IFNULL(m.sent_at, 0) ELSE 0 END, IFNULL(a.name,''), IFNULL(l.target_url,''), IFNULL(l.placement,''), "
         "IFNULL(l.og_image_path,'') FROM link_clicks c LEFT JOIN links l ON l.id = c.link_id LEFT JOIN link_sends s "
         "ON s.id = c.link_send_id LEFT JOIN messages m ON m.id = s.message_id LEFT JOIN threads th ON th.id = "
         "m.thread_id LEFT JOIN automations a ON a.id = m.automation_id WHERE c.person_id = ?",
         "p1"},
        {"SELECT pt.tag_id, IFNULL(t.label, pt.tag_id), pt.at, IFNULL(NULLIF(pt.by,''), IFNULL(pt.added_by,'')) FROM "
         "person_tags pt LEFT JOIN tags t ON t.id = pt.tag_id WHERE pt.person_id = ? AND IFNULL(t.hidden,0) = 0",
         "p1"},
        {"SELECT r.id, a.name, r.started_at FROM automation_runs r LEFT JOIN automations a ON a.id = r.automation_id "
         "WHERE r.person_id = ? AND r.started_at > 0 AND r.state != 'skipped'",
         "p1"},
        {"SELECT id, provider FROM payments WHERE person_id = ?", "p1"},
    };
    std::size_t bytes = 0;
    Side rawTimeline{[&] {
        for (const auto& [sql, bound] : statements) bytes += stepAll(raw, sql, bound);
    }};
    auto [timelineOurs, timelineBare] = race(timeline, rawTimeline, 40, 5);
    std::printf("TimelineQuery::load     %8.3f ms   raw %8.3f ms   ratio %.2f   (aim <= 1.50)  %zu lines\n",
                timelineOurs * 1e3, timelineBare * 1e3, timelineOurs / timelineBare, lines / 40);

    sqlite3_close_v2(raw);
    fs::remove_all(dir);
    return found && bytes ? 0 : 2;
}
