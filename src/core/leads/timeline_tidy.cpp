#include "core/leads/timeline_tidy.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/serial_queue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavik {
namespace {

// Further than this from its target, a first-recorded event is moved; a
// first-seen time this much later than the first message is moved back.
constexpr double kTidySlack = 60;

struct TidyPerson {
    std::string id;
    double firstSeen = 0;
    std::optional<double> firstMessage;
};

struct TidyEvent {
    std::string id;
    std::string kind;
    std::string title;
    std::string actor;
    double at = 0;
};

struct TidyCounts {
    int removed = 0;
    int redated = 0;
    int firstSeen = 0;
};

bool firstRecorded(std::string_view id) {
    constexpr std::string_view suffix = "_first";
    return id.size() >= suffix.size() && id.substr(id.size() - suffix.size()) == suffix;
}

// The ladder the assistant may only climb; -1 off it.
int ladderRank(const std::string& stage) {
    static const char* const kLadder[] = {"new_lead", "in_contact", "qualified", "call_booked", "deposit", "won"};
    for (int i = 0; i < 6; ++i) {
        if (stage == kLadder[i]) return i;
    }
    return -1;
}

std::string columnText(sqlite3_stmt* st, int column) {
    const auto* text = sqlite3_column_text(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

class Tidy {
public:
    explicit Tidy(const LeadEnv& env) : env_(env) {}

    void readAll() {
        env_.db.read([this](sqlite3* db) {
            static const std::string kPeople =
                "SELECT p.id, IFNULL(p.first_seen_at,0),\n"
                "       (SELECT MIN(m.sent_at) FROM messages m JOIN threads t ON t.id = m.thread_id\n"
                "         WHERE t.person_id = p.id)\n"
                "  FROM people p WHERE p.deleted = 0";
            sqlite3_stmt* st = nullptr;
            if (TavikDB::prepare(db, kPeople, &st)) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    TidyPerson p{columnText(st, 0), sqlite3_column_double(st, 1), std::nullopt};
                    if (sqlite3_column_type(st, 2) != SQLITE_NULL) p.firstMessage = sqlite3_column_double(st, 2);
                    people_.push_back(std::move(p));
                }
                sqlite3_finalize(st);
            }
            static const std::string kEvents =
                "SELECT id, person_id, kind, title, IFNULL(actor_kind,''), occurred_at FROM events\n"
                " WHERE kind IN ('stage','assign') ORDER BY occurred_at, id";
            st = nullptr;
            if (TavikDB::prepare(db, kEvents, &st)) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    events_[columnText(st, 1)].push_back(TidyEvent{columnText(st, 0), columnText(st, 2),
                                                                   columnText(st, 3), columnText(st, 4),
                                                                   sqlite3_column_double(st, 5)});
                }
                sqlite3_finalize(st);
            }
        });
    }

    void repairAll() {
        now_ = env_.clock.now();
        for (const TidyPerson& person : people_) {
            std::vector<TidyEvent> evs;
            if (auto found = events_.find(person.id); found != events_.end()) evs = std::move(found->second);
            redate(person, evs);
            repairFirstSeen(person);
            dropRepeats(evs);
        }
    }

    std::string summary() const {
        return "removed " + std::to_string(counts_.removed) + " \u00B7 redated " + std::to_string(counts_.redated) +
               " \u00B7 first seen " + std::to_string(counts_.firstSeen);
    }

private:
    bool write(const std::string& table, const std::string& key, const std::string& op, const std::string& sql,
               const std::vector<DemoSeed::B>& values) {
        return env_.db.apply(table, key, op, TavikDB::defaultActor(),
                             [&](sqlite3* db) { return DemoSeed::exec(db, sql, values); });
    }

    void redate(const TidyPerson& person, std::vector<TidyEvent>& evs) {
        std::optional<double> anchor;
        if (person.firstMessage) anchor = person.firstMessage;
        if (person.firstSeen > 0) anchor = anchor ? std::min(*anchor, person.firstSeen) : person.firstSeen;
        std::optional<double> others;
        for (const TidyEvent& e : evs) {
            if (!firstRecorded(e.id)) others = others ? std::min(*others, e.at) : e.at;
        }
        for (TidyEvent& e : evs) {
            if (!firstRecorded(e.id)) continue;
            double target = anchor.value_or(e.at);
            if (others && target >= *others) target = *others - 1;
            if (std::abs(target - e.at) <= kTidySlack) continue;
            e.at = target;
            if (write("events", e.id, "update", "UPDATE events SET occurred_at = ?, updated_at = ? WHERE id = ?",
                      {target, now_, e.id})) {
                ++counts_.redated;
            }
        }
    }

    void repairFirstSeen(const TidyPerson& person) {
        if (!person.firstMessage) return;
        const double first = *person.firstMessage;
        if (person.firstSeen != 0 && !(first < person.firstSeen - kTidySlack)) return;
        if (write("people", "person/" + person.id, "update",
                  "UPDATE people SET first_seen_at = ?, updated_at = ? WHERE id = ?", {first, now_, person.id})) {
            ++counts_.firstSeen;
        }
    }

    void dropRepeats(std::vector<TidyEvent>& evs) {
        std::stable_sort(evs.begin(), evs.end(), [](const TidyEvent& a, const TidyEvent& b) {
            if (a.at != b.at) return a.at < b.at;
            return firstRecorded(a.id) && !firstRecorded(b.id);
        });
        std::optional<std::string> prevStage;
        std::map<std::string, std::string> lastByPrefix;
        for (const TidyEvent& e : evs) {
            if (e.kind == "stage") {
                bool drop = prevStage && e.title == *prevStage;
                if (!drop && e.actor == "ai" && prevStage) {
                    const int was = ladderRank(*prevStage);
                    const int now = ladderRank(e.title);
                    drop = was >= 0 && now >= 0 && now < was;
                }
                if (drop) {
                    remove(e);
                } else {
                    prevStage = e.title;
                }
                continue;
            }
            const std::string prefix = e.title.substr(0, e.title.find(':'));
            auto last = lastByPrefix.find(prefix);
            if (last != lastByPrefix.end() && last->second == e.title) {
                remove(e);
            } else {
                lastByPrefix[prefix] = e.title;
            }
        }
    }

    void remove(const TidyEvent& e) {
        if (write("events", e.id, "delete", "DELETE FROM events WHERE id = ?", {e.id})) ++counts_.removed;
    }

    LeadEnv env_;
    double now_ = 0;
    std::vector<TidyPerson> people_;
    std::unordered_map<std::string, std::vector<TidyEvent>> events_;
    TidyCounts counts_;
};

}  // namespace

void TimelineTidy::runOnce(const LeadEnv& env) {
    if (env.db.metaValue(kDoneKey)) return;
    // Marking it done while every write is refused would keep the repair
    // from ever happening.
    if (!env.db.writesEnabled()) return;
    Tidy tidy(env);
    tidy.readAll();
    tidy.repairAll();
    if (!env.db.writesEnabled()) return;
    env.db.setMetaValue(kDoneKey, tidy.summary());
}

void TimelineTidy::runAfterLaunch(SerialQueue& queue, const LeadEnv& env) {
    queue.asyncAfter(std::chrono::duration_cast<std::chrono::milliseconds>(kLaunchDelay), [env] { runOnce(env); });
}

void TimelineTidy::runAfterLaunch() {
    // Lives as long as the program; work still waiting at exit is dropped.
    static SerialQueue queue("tavik.timeline.tidy");
    runAfterLaunch(queue);
}

}  // namespace tavik
