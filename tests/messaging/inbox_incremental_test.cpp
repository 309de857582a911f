// Reloads that patch a few changed conversations into the published inbox
// must leave exactly what a full build would publish. Random batches of
// logged writes, access-filter deletions and a restore from the mirror run
// over thousands of conversations with the clock standing still; after each
// batch a fresh model builds from scratch on the same store and every list,
// group, count and facet is compared.
#include "support/inbox_model_fixture.h"

#include "core/gateway/gateway_limits.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_schema.h"
#include "core/sync/os_mirror.h"
#include "support/inbox_fixture.h"
#include "support/mirror_server.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <random>
#include <sstream>

namespace tavik::test {
namespace {

using nlohmann::json;

// The values of a field when they print in a few characters.
std::string incrementalShown(const std::string& v) { return "\"" + v + "\""; }
std::string incrementalShown(const std::optional<double>& v) {
    if (!v) return "none";
    std::ostringstream out;
    out.precision(15);
    out << *v;
    return out.str();
}
std::string incrementalShown(std::int64_t v) { return std::to_string(v); }
std::string incrementalShown(bool v) { return v ? "true" : "false"; }

// The fields two rows differ in, with both values where they are short.
std::string incrementalRowDiff(const ThreadRowModel& a, const ThreadRowModel& b) {
    std::ostringstream out;
    const auto shown = [&](const char* name, const auto& x, const auto& y) {
        if (!(x == y)) out << " " << name << "(" << incrementalShown(x) << " vs " << incrementalShown(y) << ")";
    };
    const auto named = [&](const char* name, const auto& x, const auto& y) {
        if (!(x == y)) out << " " << name;
    };
    shown("id", a.id, b.id);
    shown("threadId", a.threadId, b.threadId);
    shown("stage", a.stage, b.stage);
    named("tagIds", a.tagIds, b.tagIds);
    shown("setterId", a.setterId, b.setterId);
    shown("closerId", a.closerId, b.closerId);
    shown("windowExpiresAt", a.windowExpiresAt, b.windowExpiresAt);
    shown("lastInboundAt", a.lastInboundAt, b.lastInboundAt);
    shown("quietSince", a.quietSince, b.quietSince);
    shown("unread", a.unread, b.unread);
    shown("needsALook", a.needsALook, b.needsALook);
    named("urgency", a.urgency, b.urgency);
    named("ownership", a.ownership, b.ownership);
    named("automaticFollowUp", a.automaticFollowUp, b.automaticFollowUp);
    shown("handle", a.handle, b.handle);
    shown("displayName", a.displayName, b.displayName);
    shown("avatarPath", a.avatarPath, b.avatarPath);
    shown("preview", a.preview, b.preview);
    shown("stageLabel", a.stageLabel, b.stageLabel);
    named("tags", a.tags, b.tags);
    shown("stamp", a.stamp, b.stamp);
    named("urgencyWhy", a.urgencyWhy, b.urgencyWhy);
    named("priorityContext", a.priorityContext, b.priorityContext);
    named("triage", a.triage, b.triage);
    shown("outbound", a.outbound, b.outbound);
    shown("avatarSeed", a.avatarSeed, b.avatarSeed);
    shown("archived", a.archived, b.archived);
    shown("isPrivate", a.isPrivate, b.isPrivate);
    shown("verified", a.verified, b.verified);
    shown("helping", a.helping, b.helping);
    shown("followUpAt", a.followUpAt, b.followUpAt);
    shown("latestReadAt", a.latestReadAt, b.latestReadAt);
    shown("lastMessageAt", a.lastMessageAt, b.lastMessageAt);
    shown("listedAt", a.listedAt, b.listedAt);
    named("searchText", a.searchText, b.searchText);
    return out.str();
}

// Where two row lists first part, or nothing when they are equal.
std::string incrementalListDiff(const std::vector<ThreadRowRef>& live, const std::vector<ThreadRowRef>& fresh) {
    std::ostringstream out;
    const auto find = [](const std::vector<ThreadRowRef>& rows, const std::string& thread) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->threadId == thread) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    const std::size_t n = std::min(live.size(), fresh.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = *live[i];
        const auto& b = *fresh[i];
        if (a == b) continue;
        out << "at " << i << " of " << live.size() << " (fresh " << fresh.size() << "): live " << a.threadId
            << ", fresh " << b.threadId;
        if (a.threadId == b.threadId) {
            out << "; differs in" << incrementalRowDiff(a, b);
        } else {
            const auto liveAt = find(fresh, a.threadId);
            const auto freshAt = find(live, b.threadId);
            out << "; the fresh build has " << a.threadId << " at " << liveAt << ", the live one has " << b.threadId
                << " at " << freshAt;
            const auto compared = [&](const ThreadRowModel& x, const ThreadRowModel& y) {
                const auto fields = incrementalRowDiff(x, y);
                out << "; " << x.threadId << (fields.empty() ? " is the same" : " differs in" + fields);
            };
            if (liveAt >= 0) compared(a, *fresh[static_cast<std::size_t>(liveAt)]);
            if (freshAt >= 0) compared(*live[static_cast<std::size_t>(freshAt)], b);
        }
        return out.str();
    }
    if (live.size() != fresh.size()) {
        const auto& extra = live.size() > fresh.size() ? live[n] : fresh[n];
        out << (live.size() > fresh.size() ? "live" : "fresh") << " has " << std::max(live.size(), fresh.size())
            << " rows, the other " << n << "; first extra " << extra->threadId;
    }
    return out.str();
}

template <typename Key>
std::string incrementalCountDiff(const std::map<Key, std::int64_t>& live, const std::map<Key, std::int64_t>& fresh) {
    std::ostringstream out;
    std::set<Key> keys;
    for (const auto& [k, _] : live) keys.insert(k);
    for (const auto& [k, _] : fresh) keys.insert(k);
    for (const auto& k : keys) {
        const auto a = live.count(k) ? live.at(k) : 0;
        const auto b = fresh.count(k) ? fresh.at(k) : 0;
        if (a != b || live.count(k) != fresh.count(k)) {
            if constexpr (std::is_same_v<Key, OSSegment>)
                out << " [" << OSSegments::raw(k) << "]";
            else if constexpr (std::is_same_v<Key, InboxPriorityQueue>)
                out << " [" << InboxPriorityQueues::id(k) << "]";
            else
                out << " [" << k << "]";
            out << " " << (live.count(k) ? std::to_string(a) : "absent") << " vs "
                << (fresh.count(k) ? std::to_string(b) : "absent");
        }
    }
    return out.str();
}

std::string incrementalFacetDiff(const InboxFacets& a, const InboxFacets& b) {
    std::ostringstream out;
    if (a.stage != b.stage) out << " stage:" << incrementalCountDiff(a.stage, b.stage);
    if (a.tag != b.tag) out << " tag:" << incrementalCountDiff(a.tag, b.tag);
    if (a.assignee != b.assignee) out << " assignee:" << incrementalCountDiff(a.assignee, b.assignee);
    const auto one = [&](const char* name, std::int64_t x, std::int64_t y) {
        if (x != y) out << " " << name << " " << x << " vs " << y;
    };
    one("unassigned", a.unassigned, b.unassigned);
    one("openWindow", a.openWindow, b.openWindow);
    one("unread", a.unread, b.unread);
    one("quiet3", a.quiet3, b.quiet3);
    one("cooling", a.cooling, b.cooling);
    one("needsALook", a.needsALook, b.needsALook);
    one("total", a.total, b.total);
    return out.str();
}

// Everything the two models publish that differs (selection aside), or
// nothing.
std::string incrementalModelDiff(const InboxModel& live, const InboxModel& fresh) {
    std::ostringstream out;
    if (const auto rows = incrementalListDiff(live.rows(), fresh.rows()); !rows.empty()) out << "rows " << rows << "\n";
    if (live.groups().size() != fresh.groups().size()) {
        out << "groups: " << live.groups().size() << " vs " << fresh.groups().size() << "\n";
    } else {
        for (std::size_t i = 0; i < live.groups().size(); ++i) {
            const auto& a = live.groups()[i];
            const auto& b = fresh.groups()[i];
            if (a == b) continue;
            out << "group " << i << " " << a.id << " vs " << b.id;
            if (a.title != b.title) out << " title \"" << a.title << "\" vs \"" << b.title << "\"";
            if (a.tone != b.tone) out << " tone";
            out << " rows " << incrementalListDiff(a.rows, b.rows) << "\n";
            break;
        }
    }
    if (live.counts() != fresh.counts()) out << "counts" << incrementalCountDiff(live.counts(), fresh.counts()) << "\n";
    if (!(live.facets() == fresh.facets()))
        out << "facets" << incrementalFacetDiff(live.facets(), fresh.facets()) << "\n";
    if (live.priorityCounts() != fresh.priorityCounts())
        out << "priorityCounts" << incrementalCountDiff(live.priorityCounts(), fresh.priorityCounts()) << "\n";
    return out.str();
}

// Mismatches reported before the run stops (each is followed by a full
// reload so the next one is a fault of its own).
constexpr int kIncrementalMostMismatches = 8;
const char* const kIncrementalWords[] = {"price", "pizza", "call", "jazz", "thanks", "when", "buzz", "ok", "maybe"};
const char* const kIncrementalTags[] = {"tag_temp_hot", "tag_temp_cold", "tag_temp_unknown", "tag_sig_price",
                                        "tag_sig_call", "tag_obj_price", "tag_vip",          "tag_sep"};

class InboxIncrementalTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        GatewayLimits limits;
        limits.call = std::chrono::seconds(10);
        GatewayLimits::set(limits);
        signInAsOwner();
    }
    // The workspace the batches run over, written before the model opens.
    void seed(int conversations) {
        ASSERT_TRUE((InboxFixture{.conversations = conversations, .now = kStart}.write(*db)));
        // The setter who signs in later is team_2 on the roster.
        local("UPDATE team SET email = 'mia@ex.com' WHERE id = 'team_2'");
        for (int i = 0; i < conversations; ++i) {
            people_.push_back("p_" + std::to_string(i));
            threads_[people_.back()] = {"t_" + std::to_string(i)};
        }
    }
    void TearDown() override {
        InboxModelTest::TearDown();
        GatewayLimits::set(GatewayLimits{});
    }

    // The owner signed in with a token of their own (the mirror needs one).
    void signInAsOwner() {
        AccountCredential c;
        c.token = "tok";
        c.email = "owner@ex.com";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    const std::string& anyPerson() { return people_[static_cast<std::size_t>(pick(static_cast<int>(people_.size())))]; }
    std::string threadOf(const std::string& person) {
        const auto& list = threads_[person];
        if (list.empty()) return "t_none";
        return list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
    }
    void note(const std::string& what) { batchLog_ += "  " + what + "\n"; }

    void write(const std::string& table, const std::string& key, const std::string& sql,
               const std::vector<DemoSeed::B>& values, const std::string& what) {
        note(what + "  [" + table + " " + key + "]");
        logged(table, key, sql, values);
    }

    // The stored facts a current triage or follow-up record must match.
    struct PersonFacts {
        std::optional<double> lastAt;
        std::string stage;
        std::optional<double> reminder;
    };
    PersonFacts facts(const std::string& person) {
        PersonFacts f;
        db->read([&](sqlite3* h) {
            Statement st(h,
                         "SELECT p.stage, t.last_message_at, t.follow_up_at FROM people p LEFT JOIN threads t "
                         "ON t.person_id = p.id WHERE p.id = ? ORDER BY t.last_message_at DESC LIMIT 1");
            st.bind(1, person);
            if (st.step() != SQLITE_ROW) return;
            f.stage = st.text(0);
            if (!st.isNull(1)) f.lastAt = st.real(1);
            if (!st.isNull(2)) f.reminder = st.real(2);
        });
        return f;
    }

    void messageWrite(bool inbound) {
        const auto& person = anyPerson();
        const auto thread = threadOf(person);
        const std::string id = "r_" + std::to_string(++made_);
        messages_.push_back(id);
        // Mostly just now, sometimes older than the newest message, sometimes
        // at the very same time as another.
        const double at = pick(4) == 0 ? kStart - 3600.0 * pick(72) : kStart - pick(30);
        const std::string body = std::string(kIncrementalWords[pick(std::size(kIncrementalWords))]) + " " +
                                 kIncrementalWords[pick(std::size(kIncrementalWords))];
        note(std::string(inbound ? "inbound" : "outbound") + " message " + id + " on " + thread + " of " + person +
             " at " + incrementalShown(std::optional<double>(at)) + ": " + body);
        ASSERT_TRUE(db->apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
            const DemoSeed::B state = inbound || pick(2) ? DemoSeed::B() : DemoSeed::B(std::string("refused"));
            return DemoSeed::exec(h,
                                  "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, send_state, "
                                  "updated_at) VALUES (?,?,?,'text',?,?,?,?)",
                                  {id, thread, std::string(inbound ? "in" : "out"), body, at, state, at}) &&
                   (inbound ? DemoSeed::exec(h,
                                             "UPDATE threads SET last_message_at = MAX(IFNULL(last_message_at, 0), ?), "
                                             "last_inbound_at = MAX(IFNULL(last_inbound_at, 0), ?), unread = unread + "
                                             "1, window_expires_at = ? + 86400, updated_at = ? WHERE id = ?",
                                             {at, at, at, at, thread})
                            : DemoSeed::exec(h,
                                             "UPDATE threads SET last_message_at = MAX(IFNULL(last_message_at, 0), ?), "
                                             "updated_at = ? WHERE id = ?",
                                             {at, at, thread}));
        }));
    }

    void triageWrite(const std::string& person) {
        const auto f = facts(person);
        // Designated members are evaluated in order, so the draws keep theirs.
        const TriageBody body{.source = "src_" + std::to_string(++made_),
                              .lastAt = f.lastAt.value_or(0.4),
                              .stage = f.stage,
                              .reminder = f.reminder.value_or(0),
                              .assessmentPending = pick(4) == 0,
                              .attention = pick(2) == 0,
                              .sales = pick(2) == 0,
                              .automation = pick(5) == 0,
                              .action = pick(2) ? "reply" : "wait",
                              .rank = pick(500),
                              .waitingSince = f.lastAt.value_or(kStart - 100),
                              .expiresAt = kStart + 3600};
        const std::string text = pick(6) == 0 ? std::string("{not a record") : body.text();
        summaryWrite(person, "sum_inbox_state_", "inbox_state", text);
    }

    void followUpWrite(const std::string& person) {
        const auto f = facts(person);
        json followup = {{"version", 2},         {"needed", pick(3) != 0}, {"reason", "pricing"},
                         {"quote", "how much?"}, {"messageId", "x_1"},     {"sentAt", f.lastAt.value_or(0)}};
        json state = {{"version", 1},
                      {"messageId", "x_1"},
                      {"lastAt", f.lastAt.value_or(0)},
                      {"stage", f.stage},
                      {"reminder", f.reminder.value_or(0)},
                      {"expiresAt", kStart + 86400},
                      {"followup", followup}};
        if (pick(3) == 0) {
            summaryWrite(person, "sum_followup_control_", "followup_control", json{{"messageId", "x_1"}}.dump());
        } else {
            summaryWrite(person, "sum_followup_state_", "followup_state", pick(6) == 0 ? "[]" : state.dump());
        }
    }

    void summaryWrite(const std::string& person, const std::string& prefix, const std::string& kind,
                      const std::string& body) {
        write("summaries", prefix + person,
              "INSERT OR REPLACE INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
              "VALUES (?,?,?,?,?,?)",
              {prefix + person, person, kind, body, kStart, kStart}, kind + " summary for " + person);
    }

    void newConversation() {
        const std::string person = "n_" + std::to_string(++made_);
        const std::string thread = "t_" + person;
        write("people", "person/" + person,
              "INSERT INTO people (id, display_name, handle, stage, updated_at) VALUES (?,?,?,'new_lead',?)",
              {person, "Zoe " + person, "@" + person, kStart}, "new person " + person);
        write("threads", thread,
              "INSERT INTO threads (id, person_id, channel, updated_at) VALUES (?, ?, 'instagram', ?)",
              {thread, person, kStart}, "new thread " + thread);
        people_.push_back(person);
        threads_[person] = {thread};
        if (pick(2)) return;
        // Usually with its first message.
        const auto keep = people_;
        people_ = {person};
        messageWrite(true);
        people_ = keep;
    }

    // One random logged write, as the program's writers make them.
    void randomWrite() {
        const int kind = pick(100);
        if (kind < 22) return messageWrite(true);
        if (kind < 32) return messageWrite(false);
        const auto& person = anyPerson();
        if (kind < 40) {
            const auto thread = threadOf(person);
            return write("threads", thread, "UPDATE threads SET unread = 0, updated_at = ? WHERE id = ?",
                         {kStart, thread}, "read mark on " + thread);
        }
        if (kind < 47) {
            const auto& stages = TavikSchema::stages();
            const std::string stage =
                pick(8) == 0 ? std::string("custom_stage") : stages[static_cast<std::size_t>(pick(stages.size()))].key;
            return write("people", "person/" + person, "UPDATE people SET stage = ?, updated_at = ? WHERE id = ?",
                         {stage, kStart, person}, "stage of " + person + " to " + stage);
        }
        if (kind < 53) {
            const std::string tag = kIncrementalTags[pick(std::size(kIncrementalTags))];
            return write("person_tags", person + "|" + tag,
                         "INSERT OR IGNORE INTO person_tags (person_id, tag_id, at, by) VALUES (?,?,?,'human')",
                         {person, tag, kStart}, "tag " + tag + " on " + person);
        }
        if (kind < 58) {
            const std::string tag = kIncrementalTags[pick(std::size(kIncrementalTags))];
            return write("person_tags", person + "|" + tag,
                         "DELETE FROM person_tags WHERE person_id = ? AND tag_id = ?", {person, tag},
                         "tag " + tag + " off " + person);
        }
        if (kind < 65) return triageWrite(person);
        if (kind < 71) return followUpWrite(person);
        if (kind < 75) {
            const auto thread = threadOf(person);
            const char* column = pick(3) ? "archived" : "private";
            return write("threads", thread,
                         std::string("UPDATE threads SET ") + column + " = 1 - " + column + " WHERE id = ?", {thread},
                         std::string(column) + " flipped on " + thread);
        }
        if (kind < 78) {
            const auto thread = threadOf(person);
            const DemoSeed::B at = pick(3) ? DemoSeed::B(kStart + 3600.0 * (pick(96) - 48)) : DemoSeed::B();
            return write("threads", thread, "UPDATE threads SET follow_up_at = ? WHERE id = ?", {at, thread},
                         "reminder on " + thread);
        }
        if (kind < 83) {
            const char* column = pick(2) ? "setter_id" : "closer_id";
            const int member = pick(7);
            const DemoSeed::B id = member == 0 ? DemoSeed::B() : DemoSeed::B("team_" + std::to_string(member % 5 + 1));
            return write("people", "person/" + person,
                         std::string("UPDATE people SET ") + column + " = ?, updated_at = ? WHERE id = ?",
                         {id, kStart, person}, std::string(column) + " of " + person);
        }
        if (kind < 87) {
            const char* states[] = {"running", "done", "waiting", "failed"};
            const std::string state = states[pick(4)];
            return write("automation_runs", "run_" + person,
                         "INSERT INTO automation_runs (id, automation_id, person_id, state, started_at, updated_at) "
                         "VALUES (?, 'auto_1', ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET state = excluded.state",
                         {"run_" + person, person, state, kStart, kStart}, "automation run of " + person + " " + state);
        }
        if (kind < 90) return newConversation();
        if (kind < 92) {
            return write("people", "person/" + person, "UPDATE people SET deleted = 1 - deleted WHERE id = ?", {person},
                         "deleted flipped on " + person);
        }
        if (kind < 94) {
            // The fixture's handles are "@Lead<n>"; exclusions are stored
            // lower-case without the "@".
            const std::string handle = "lead" + person.substr(person.find('_') + 1);
            if (pick(3) == 0)
                return write("excluded_accounts", handle, "DELETE FROM excluded_accounts WHERE handle = ?", {handle},
                             "handle " + handle + " no longer excluded");
            return write("excluded_accounts", handle,
                         "INSERT OR IGNORE INTO excluded_accounts (handle, at) VALUES (?, ?)", {handle, kStart},
                         "handle " + handle + " excluded");
        }
        if (kind < 95) {
            const std::string member = "team_" + std::to_string(1 + pick(5));
            return write("team", member, "UPDATE team SET name = ? WHERE id = ?",
                         {"Renamed " + std::to_string(++made_), member}, "team rename of " + member);
        }
        if (kind < 97) {
            // A send that failed after all, or a conversation removed.
            if (pick(2) && !messages_.empty()) {
                const std::string id = messages_[static_cast<std::size_t>(pick(static_cast<int>(messages_.size())))];
                return write("messages", id, "UPDATE messages SET send_state = 'refused' WHERE id = ?", {id},
                             "send of " + id + " refused");
            }
            auto& list = threads_[person];
            if (list.empty()) return;
            const std::string thread = list.back();
            list.pop_back();
            return write("threads", thread, "DELETE FROM threads WHERE id = ?", {thread},
                         "thread " + thread + " of " + person + " removed");
        }
        if (kind < 98) {
            // A second conversation with the same person.
            const std::string thread = "t2_" + std::to_string(++made_);
            threads_[person].push_back(thread);
            return write("threads", thread,
                         "INSERT INTO threads (id, person_id, channel, last_message_at, unread, updated_at) "
                         "VALUES (?, ?, 'instagram', ?, 1, ?)",
                         {thread, person, kStart - pick(5000), kStart}, "second thread " + thread + " for " + person);
        }
        // A conversation moves to another person (a merge).
        auto& from = threads_[person];
        if (from.empty()) return;
        const std::string thread = from.back();
        const auto& to = anyPerson();
        if (to == person) return;
        from.pop_back();
        threads_[to].push_back(thread);
        write("threads", thread, "UPDATE threads SET person_id = ? WHERE id = ?", {to, thread},
              "thread " + thread + " moved from " + person + " to " + to);
    }

    void runBatch() {
        batchLog_.clear();
        const int writes = 1 + pick(5);
        for (int i = 0; i < writes; ++i) {
            randomWrite();
            // Sometimes let a build start before the next write lands.
            if (pick(3) == 0) MainThread::drain();
        }
        if (pick(3) == 0) {
            note("reload(false)");
            model->reload(false);
        }
        settle();
    }

    // A new access snapshot that takes a few people away, then the full
    // reload start-up wires to writes outside the change log.
    void accessFilter() {
        batchLog_.clear();
        std::set<std::string> gone;
        for (int i = 0; i < 3; ++i) gone.insert(anyPerson());
        json persons = json::array(), threads = json::array(), calls = json::array(), payments = json::array();
        db->read([&](sqlite3* h) {
            Statement p(h, "SELECT id FROM people ORDER BY id");
            while (p.step() == SQLITE_ROW)
                if (!gone.count(p.text(0))) persons.push_back(p.text(0));
            Statement t(h, "SELECT id, person_id FROM threads ORDER BY id");
            while (t.step() == SQLITE_ROW)
                if (!gone.count(t.text(1))) threads.push_back(t.text(0));
            Statement c(h, "SELECT id FROM calls ORDER BY id");
            while (c.step() == SQLITE_ROW) calls.push_back(c.text(0));
            Statement m(h, "SELECT id FROM payments ORDER BY id");
            while (m.step() == SQLITE_ROW) payments.push_back(m.text(0));
        });
        const bool owner = Actor::role() == "owner";
        const json snapshot = {{"revision", "filter-" + std::to_string(++made_)},
                               {"role", "setter"},
                               {"identity", owner ? std::string("someone@else|someone@else") : Actor::accessIdentity()},
                               {"seat", "team_2"},
                               {"persons", persons},
                               {"threads", threads},
                               {"calls", calls},
                               {"payments", payments},
                               {"permissions", {{"automations", true}}}};
        for (const auto& person : gone) note("access filter removes " + person);
        ASSERT_TRUE(WorkspaceAccess::apply(snapshot, *db));
        WorkspaceAccess::acknowledge(snapshot, *db);
        std::erase_if(people_, [&](const std::string& p) { return gone.count(p) > 0; });
        model->reloadAll();
        settle();
    }

    // The store rebuilt from the loopback mirror server: a new conversation,
    // a stage change, a removed person and a tag, then the full reload the
    // mirror's hook asks for.
    void restoreFromMirror() {
        batchLog_.clear();
        MirrorServer server;
        Preferences::standard().set("tavik.gateway.url", server.baseUrl());
        server.setAccess({{"revision", "mirror-1"}, {"role", "owner"}});
        const std::string changed = anyPerson();
        std::string removed = anyPerson();
        if (removed == changed) removed = people_.front() == changed ? people_.back() : people_.front();
        const std::string tagged = anyPerson();
        server.append({.tbl = "people",
                       .key = "person/m_1",
                       .row = {{"id", "m_1"},
                               {"display_name", "Mirrored"},
                               {"handle", "@mirrored"},
                               {"stage", "new_lead"},
                               {"updated_at", kStart}}});
        server.append({.tbl = "threads",
                       .key = "t_m_1",
                       .row = {{"id", "t_m_1"},
                               {"person_id", "m_1"},
                               {"channel", "instagram"},
                               {"last_message_at", kStart - 5},
                               {"last_inbound_at", kStart - 5},
                               {"unread", 2},
                               {"updated_at", kStart}}});
        server.append({.tbl = "messages",
                       .key = "mm_1",
                       .row = {{"id", "mm_1"},
                               {"thread_id", "t_m_1"},
                               {"direction", "in"},
                               {"kind", "text"},
                               {"body", "from the mirror"},
                               {"sent_at", kStart - 5},
                               {"updated_at", kStart - 5}}});
        server.append({.tbl = "people",
                       .key = "person/" + changed,
                       .row = {{"id", changed},
                               {"display_name", "Restored " + changed},
                               {"stage", "call_booked"},
                               {"updated_at", kStart}}});
        server.append({.tbl = "people", .key = "person/" + removed, .op = "delete"});
        server.append({.tbl = "person_tags",
                       .key = tagged + "|tag_vip",
                       .row = {{"person_id", tagged}, {"tag_id", "tag_vip"}, {"at", kStart}}});
        note("restore: new m_1, renamed " + changed + ", removed " + removed + ", tag on " + tagged);

        OSMirror::Options options;
        options.deviceId = "inbox-test";
        options.clock = &clock;
        options.pushDelay = std::chrono::hours(1);
        OSMirror mirror(*db, options);
        mirror.setInboxReload([this](bool) { model->reloadAll(); });
        const auto result = mirror.restore();
        EXPECT_EQ(result.note, "restored");
        EXPECT_EQ(result.rows, 5);
        people_.push_back("m_1");
        threads_["m_1"] = {"t_m_1"};
        std::erase(people_, removed);
        settle();
    }

    // A fresh model on the same store, clock and sign-in, with the same view
    // settings, built from scratch; the live model must publish the same.
    // The write gate stays closed meanwhile, so the fresh model's read mark
    // of its selection changes nothing under either model.
    std::string differenceFromFresh() {
        gateOpen = false;
        std::string diff;
        {
            InboxModel fresh(InboxModel::Env{*db, clock, *team, nullptr, nullptr});
            fresh.setFilter(model->filter());
            fresh.setGrouping(model->grouping());
            fresh.setPriorityQueue(model->priorityQueue());
            fresh.setQuery(model->query());
            fresh.setSegment(model->segment());
            settle(&fresh);
            EXPECT_TRUE(fresh.hasLoadedRows());
            diff = incrementalModelDiff(*model, fresh);
        }
        settle();
        gateOpen = true;
        return diff;
    }

    void check(const std::string& where) {
        const auto diff = differenceFromFresh();
        if (diff.empty()) return;
        ++mismatches_;
        ADD_FAILURE() << where << ": the live model differs from a full build\n" << diff << "after:\n" << batchLog_;
        // Back in step, so the next mismatch is a fault of its own.
        model->reloadAll();
        settle();
    }

    struct Phase {
        const char* name;
        bool setter;
        std::function<void(InboxModel&)> view;
    };

    // One run: the workspace, then random batches over the views from..to
    // (in order, `perView` each), an access-filter deletion every
    // `accessEvery` batches and, when the second view is among them, one
    // restore; each is followed by the comparison.
    struct Run {
        int conversations;
        int perView;
        int accessEvery;
        std::size_t from;
        std::size_t to;
    };
    void runSequence(const Run& run) {
        rng_.seed(20261217u + static_cast<std::uint32_t>(run.from));
        seed(run.conversations);
        const auto& stages = TavikSchema::stages();
        const std::vector<Phase> phases = {
            {"owner, everything by stage", false,
             [](InboxModel& m) {
                 m.setSegment(OSSegment::all);
                 m.setGrouping(InboxGrouping::stage);
             }},
            {"owner, every priority queue", false, [](InboxModel& m) { m.setSegment(OSSegment::priority); }},
            {"owner, the reply queue", false,
             [](InboxModel& m) {
                 m.setSegment(OSSegment::priority);
                 m.setPriorityQueue(InboxPriorityQueue::reply);
             }},
            {"owner, unread", false, [](InboxModel& m) { m.setSegment(OSSegment::unread); }},
            {"owner, two stages", false,
             [&](InboxModel& m) {
                 InboxFilter filter;
                 filter.stages = {stages[0].key, stages[2].key};
                 m.setFilter(filter);
             }},
            {"owner, searching one letter", false, [](InboxModel& m) { m.setQuery("z"); }},
            {"setter, everything", true, [](InboxModel& m) { m.setSegment(OSSegment::all); }},
            {"setter, every priority queue", true, [](InboxModel& m) { m.setSegment(OSSegment::priority); }},
        };
        ASSERT_LE(run.to, phases.size());
        auto& m = open();
        ASSERT_FALSE(m.rows().empty());
        int done = 0;
        bool restored = false;
        for (std::size_t p = run.from; p < run.to && mismatches_ < kIncrementalMostMismatches; ++p) {
            const auto& phase = phases[p];
            if (phase.setter && Actor::role() == "owner") {
                // team_2 signs in (the roster load names them); a few leads
                // they help on come with it.
                signInAs("setter");
                team->load();
                LeadServices helping;
                helping.helping = [] { return std::set<std::string>{"p_3", "p_40", "p_41", "p_77", "p_123"}; };
                LeadServices::install(helping);
            }
            m.resetView();
            phase.view(m);
            settle();
            ASSERT_EQ(Actor::role(), phase.setter ? "setter" : "owner");
            if (phase.setter) ASSERT_EQ(Actor::me(), "team_2");
            batchLog_ = "  the view changed\n";
            check(std::string(phase.name) + ", opening");

            for (int b = 0; b < run.perView && mismatches_ < kIncrementalMostMismatches; ++b) {
                ++done;
                if (done % run.accessEvery == run.accessEvery / 2) {
                    accessFilter();
                    check(std::string(phase.name) + ", access filter before batch " + std::to_string(done));
                }
                if (!restored && p == 1 && b == std::min(10, run.perView - 1)) {
                    restored = true;
                    restoreFromMirror();
                    check(std::string(phase.name) + ", restore before batch " + std::to_string(done));
                }
                runBatch();
                check(std::string(phase.name) + ", batch " + std::to_string(done));
            }
        }
        EXPECT_EQ(mismatches_, 0);
        if (mismatches_ < kIncrementalMostMismatches) {
            EXPECT_EQ(done, run.perView * static_cast<int>(run.to - run.from));
            EXPECT_EQ(restored, run.from <= 1 && 1 < run.to);
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> people_;
    std::map<std::string, std::vector<std::string>> threads_;
    std::vector<std::string> messages_;
    std::string batchLog_;
    int made_ = 0;
    int mismatches_ = 0;
};

// Every batch compared with a full build. A full build of thousands of
// conversations takes about a second under the sanitizers at -O0, so some
// 500 batches run over 150 conversations, in three suites of their own so
// they spread over the cores; the last run covers the agency-scale
// workspace with one batch per view.
TEST_F(InboxIncrementalTest, OwnerViewsAndARestorePublishWhatAFullBuildWould) {
    runSequence({.conversations = 150, .perView = 63, .accessEvery = 50, .from = 0, .to = 3});
}

using InboxIncrementalFilterTest = InboxIncrementalTest;
TEST_F(InboxIncrementalFilterTest, UnreadStageAndSearchViewsPublishWhatAFullBuildWould) {
    runSequence({.conversations = 150, .perView = 63, .accessEvery = 50, .from = 3, .to = 6});
}

using InboxIncrementalSetterTest = InboxIncrementalTest;
TEST_F(InboxIncrementalSetterTest, ASettersViewsPublishWhatAFullBuildWould) {
    runSequence({.conversations = 150, .perView = 63, .accessEvery = 50, .from = 6, .to = 8});
}

// The same over 5,000 conversations, where the batches touch few rows among
// many; again in two suites.
using InboxIncrementalAgencyTest = InboxIncrementalTest;
TEST_F(InboxIncrementalAgencyTest, RandomBatchesOverAnAgencyWorkspace) {
    runSequence({.conversations = 5000, .perView = 1, .accessEvery = 4, .from = 0, .to = 4});
}

using InboxIncrementalAgencyViewsTest = InboxIncrementalTest;
TEST_F(InboxIncrementalAgencyViewsTest, RandomBatchesOverAnAgencyWorkspaceInTheOtherViews) {
    runSequence({.conversations = 5000, .perView = 1, .accessEvery = 4, .from = 4, .to = 8});
}
}  // namespace
}  // namespace tavik::test
