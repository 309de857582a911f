#include "core/messaging/inbox_source.h"

#include "core/messaging/inbox_row_sql.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace tavik {
namespace {

constexpr std::string_view kInboxPersonKeyPrefix = "person/";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::int64_t lastChangeSeq(sqlite3* h) {
    Statement st = Statement::kept(h, "SELECT COALESCE(MAX(seq), 0) FROM changes");
    return st && st.step() == SQLITE_ROW ? st.int64(0) : 0;
}

// One lookup statement, prepared on first use and reused for every change
// of its kind: answers the first column of the row for `key`, nothing when
// there is no such row.
class InboxOwnerLookup {
public:
    InboxOwnerLookup(sqlite3* h, const char* sql) : h_(h), sql_(sql) {}
    std::optional<std::string> operator()(const std::string& key) {
        if (!st_) st_.emplace(Statement::kept(h_, sql_));
        if (!*st_) return std::nullopt;
        st_->reset();
        st_->bind(1, key);
        if (st_->step() != SQLITE_ROW) return std::nullopt;
        return st_->text(0);
    }

private:
    sqlite3* h_;
    const char* sql_;
    std::optional<Statement> st_;
};

// Names the people whose rows the changes touched; false when a change
// needs the full load.
class InboxChangeReader {
public:
    InboxChangeReader(sqlite3* h, const InboxSnapshot& from, std::set<std::string>& people)
        : from_(from),
          people_(people),
          messageOwner_(h, "SELECT t.person_id FROM messages m JOIN threads t ON t.id = m.thread_id WHERE m.id = ?"),
          threadOwner_(h, "SELECT person_id FROM threads WHERE id = ?"),
          runOwner_(h, "SELECT person_id FROM automation_runs WHERE id = ?"),
          summaryOwner_(h, "SELECT IFNULL(person_id, '') FROM summaries WHERE id = ?") {}

    bool read(const std::string& table, const std::string& key) {
        if (table == "presence" || table == "team_reads" || table == "notion_pages") return true;
        if (table == "messages") return add(messageOwner_(key));
        if (table == "threads") {
            // The row the list shows for the thread and the thread's person
            // now: both, in case the thread moved to another person.
            const auto listed = from_.byThread.find(key);
            if (listed != from_.byThread.end()) people_.insert(listed->second->id);
            if (auto owner = threadOwner_(key)) return add(owner);
            return true;
        }
        if (table == "people") {
            const std::string_view id = startsWith(key, kInboxPersonKeyPrefix)
                                            ? std::string_view(key).substr(kInboxPersonKeyPrefix.size())
                                            : std::string_view(key);
            return add(std::string(id));
        }
        if (table == "person_tags") return add(key.substr(0, key.find('|')));
        if (table == "automation_runs") return add(runOwner_(key));
        if (startsWith(table, "automation")) return true;
        if (table == "summaries") return summary(key);
        return false;
    }

private:
    bool add(const std::optional<std::string>& person) {
        if (!person || person->empty()) return false;
        people_.insert(*person);
        return true;
    }

    bool summary(const std::string& key) {
        // The three summaries the row statement reads are found by the
        // person id in their key.
        for (std::string_view prefix : {"sum_inbox_state_", "sum_followup_state_", "sum_followup_control_"}) {
            if (startsWith(key, prefix)) return add(key.substr(prefix.size()));
        }
        // A conversation summary, or any other summary of a lead, changes
        // no row.
        if (startsWith(key, "sum_chat_")) return true;
        const auto owner = summaryOwner_(key);
        return owner && !owner->empty();
    }

    const InboxSnapshot& from_;
    std::set<std::string>& people_;
    InboxOwnerLookup messageOwner_;
    InboxOwnerLookup threadOwner_;
    InboxOwnerLookup runOwner_;
    InboxOwnerLookup summaryOwner_;
};

ThreadRowRef inboxRowOf(InboxRowSql::Facts&& facts, const ThreadQuery::Team& team, const std::set<std::string>& review,
                        double now) {
    return std::make_shared<const ThreadRowModel>(ThreadQuery::row(std::move(facts), team, review, now));
}

bool inboxListedAhead(const ThreadRowRef& a, const ThreadRowModel& b) { return InboxListOrder::before(*a, b); }

const std::string& inboxRowStatement() {
    static const std::string sql = InboxRowSql::statement(InboxRowSql::inbox());
    return sql;
}

const std::string& inboxPeopleRowStatement() {
    static const std::string sql = [] {
        auto options = InboxRowSql::inbox();
        options.onlyPeople = true;
        return InboxRowSql::statement(options);
    }();
    return sql;
}

}  // namespace

void InboxSnapshot::index() {
    byThread.clear();
    byPerson.clear();
    byThread.reserve(rows.size());
    byPerson.reserve(rows.size());
    for (const auto& row : rows) {
        byThread.emplace(row->threadId, row.get());
        byPerson.emplace(row->id, row.get());
    }
}

std::vector<ThreadRowRef> InboxSnapshot::rowsOf(const std::string& person) const {
    std::vector<ThreadRowRef> out;
    auto [first, last] = byPerson.equal_range(person);
    for (auto it = first; it != last; ++it) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), *it->second, inboxListedAhead);
        if (at != rows.end() && at->get() == it->second) out.push_back(*at);
    }
    std::sort(out.begin(), out.end(),
              [](const ThreadRowRef& a, const ThreadRowRef& b) { return inboxListedAhead(a, *b); });
    return out;
}

void InboxSnapshot::replace(const std::set<std::string>& people, const std::vector<ThreadRowRef>& fresh) {
    // A conversation that stays with its person moves in place; the others
    // leave before any arrive, so a conversation that moved to another
    // person is never listed twice on the way.
    std::vector<ThreadRowRef> leaving;
    std::vector<ThreadRowRef> arriving;
    for (const auto& person : people) {
        auto old = rowsOf(person);
        std::vector<ThreadRowRef> now;
        for (const auto& row : fresh)
            if (row->id == person) now.push_back(row);
        // Unindex first: the index keys are views of the rows' own ids.
        for (const auto& row : old) {
            byThread.erase(row->threadId);
            auto [first, last] = byPerson.equal_range(row->id);
            for (auto it = first; it != last; ++it) {
                if (it->second == row.get()) {
                    byPerson.erase(it);
                    break;
                }
            }
        }
        if (old.size() == 1 && now.size() == 1 && old.front()->threadId == now.front()->threadId) {
            InboxListOrder::replace(rows, old.front().get(), now.front(), InboxListOrder::before);
        } else {
            leaving.insert(leaving.end(), old.begin(), old.end());
            arriving.insert(arriving.end(), now.begin(), now.end());
        }
    }
    for (const auto& row : leaving) InboxListOrder::replace(rows, row.get(), nullptr, InboxListOrder::before);
    for (const auto& row : arriving) InboxListOrder::replace(rows, nullptr, row, InboxListOrder::before);
    for (const auto& row : fresh) {
        if (!people.count(row->id)) continue;
        byThread.emplace(row->threadId, row.get());
        byPerson.emplace(row->id, row.get());
    }
}

std::shared_ptr<InboxSnapshot> InboxSource::load(TavikDB& db, double now) {
    auto snapshot = std::make_shared<InboxSnapshot>();
    snapshot->loadedAt = now;
    snapshot->review = ThreadQuery::needingALook();
    snapshot->team = ThreadQuery::Team::read(db);
    const auto stages = InboxRowSql::Stages::builtIn();
    auto& rows = snapshot->rows;
    const std::size_t count = InboxRowSql::each(
        db, inboxRowStatement(), now, stages,
        [&](sqlite3* h) -> std::optional<std::string> {
            snapshot->seq = lastChangeSeq(h);
            return std::string();
        },
        [&](std::size_t upperBound) { rows.resize(upperBound); },
        [&](std::size_t index, InboxRowSql::Facts&& facts) {
            rows[index] = inboxRowOf(std::move(facts), snapshot->team, snapshot->review, now);
        });
    rows.resize(count);
    snapshot->index();
    return snapshot;
}

InboxDelta InboxSource::since(TavikDB& db, const InboxSnapshot& from, double now) {
    InboxDelta delta;
    delta.seq = from.seq;
    delta.review = ThreadQuery::needingALook();
    // Whoever joined or left the leads needing a look has a changed row.
    std::set_symmetric_difference(from.review.begin(), from.review.end(), delta.review.begin(), delta.review.end(),
                                  std::inserter(delta.people, delta.people.end()));
    const auto stages = InboxRowSql::Stages::builtIn();
    std::vector<ThreadRowRef> rows;
    const std::size_t count = InboxRowSql::each(
        db, inboxPeopleRowStatement(), now, stages,
        [&](sqlite3* h) -> std::optional<std::string> {
            Statement st = Statement::kept(h, "SELECT seq, tbl, key FROM changes WHERE seq > ? ORDER BY seq LIMIT ?");
            if (!st) {
                delta.full = true;
                return std::nullopt;
            }
            st.bind(1, from.seq).bind(2, kMostChanges + 1);
            InboxChangeReader reader(h, from, delta.people);
            int read = 0;
            while (st.step() == SQLITE_ROW) {
                if (++read > kMostChanges || !reader.read(st.text(1), st.text(2))) {
                    delta.full = true;
                    return std::nullopt;
                }
                delta.seq = st.int64(0);
            }
            if (delta.people.empty()) return std::nullopt;
            try {
                return nlohmann::json(delta.people).dump();
            } catch (const nlohmann::json::exception&) {
                // An id that is not UTF-8 cannot be bound as a list.
                delta.full = true;
                return std::nullopt;
            }
        },
        [&](std::size_t upperBound) { rows.resize(upperBound); },
        [&](std::size_t index, InboxRowSql::Facts&& facts) {
            rows[index] = inboxRowOf(std::move(facts), from.team, delta.review, now);
        });
    rows.resize(count);
    delta.rowsStepped = static_cast<std::int64_t>(count);
    if (delta.full) {
        delta.people.clear();
        return delta;
    }
    delta.rows = std::move(rows);
    return delta;
}

}  // namespace tavik
