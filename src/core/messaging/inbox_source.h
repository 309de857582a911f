#pragma once
// The rows an inbox build starts from, and how they follow the store.
//
// `load` reads every conversation with the row statement and notes the
// change-log position the rows reflect, in one read snapshot. `since` reads
// the change log after that position and names the people whose rows the
// changes touched, then reloads only their rows with the same statement
// restricted to them, again in one snapshot. Changes whose rows cannot be
// named (team, tags, stages, excluded accounts, tag reviews, unknown tables,
// a row already gone) ask for the full load instead.
//
// Both read the database synchronously: never call them on its queue.
#include "core/messaging/thread_query.h"
#include "core/messaging/thread_row_model.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavik {

class TavikDB;

struct InboxSnapshot {
    std::vector<ThreadRowRef> rows;  // in list order (`InboxListOrder`)
    std::int64_t seq = 0;            // the last change-log row the rows reflect
    double loadedAt = 0;             // the time the rows' clock-dependent values were worked out at
    std::set<std::string> review;
    ThreadQuery::Team team;
    // The rows by thread id (one each) and by person id (one or more); the
    // keys are views of the rows' own ids.
    std::unordered_map<std::string_view, const ThreadRowModel*> byThread;
    std::unordered_multimap<std::string_view, const ThreadRowModel*> byPerson;

    // Rebuilds both indexes from `rows`.
    void index();
    // Takes out every row of `people` and puts `fresh` (their rows now, in
    // list order) in, keeping order and indexes.
    void replace(const std::set<std::string>& people, const std::vector<ThreadRowRef>& fresh);
    // A person's rows in list order.
    std::vector<ThreadRowRef> rowsOf(const std::string& person) const;
};

struct InboxDelta {
    bool full = false;               // the changes need the full load
    std::int64_t seq = 0;            // the change-log position after them
    std::set<std::string> people;    // whose rows changed
    std::vector<ThreadRowRef> rows;  // those people's rows now, in list order
    std::set<std::string> review;    // the people a tag suggestion waits for now
    std::int64_t rowsStepped = 0;    // statement rows read for them
    bool empty() const { return !full && people.empty(); }
};

class InboxSource {
public:
    InboxSource() = delete;

    // More changes than this since the snapshot are read as a full load.
    static constexpr int kMostChanges = 2000;

    static std::shared_ptr<InboxSnapshot> load(TavikDB& db, double now);
    // The rows of the changes after `from.seq`, worked out at `now`.
    static InboxDelta since(TavikDB& db, const InboxSnapshot& from, double now);
};

}  // namespace tavik
