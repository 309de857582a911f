#include "core/messaging/timeline_query.h"

#include "core/messaging/timeline_links.h"
#include "core/platform/time_format.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/util/ascii.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace tavik {
namespace {

// Lines are moved, never copied, while the list grows and sorts.
static_assert(std::is_nothrow_move_constructible_v<TimelineEvent>);

constexpr const char* kTimelineMembersSql = "SELECT id, name, IFNULL(avatar_path,''), IFNULL(email,'') FROM team";
constexpr const char* kTimelineTagsSql =
    "SELECT pt.tag_id, IFNULL(t.label, pt.tag_id), pt.at, IFNULL(NULLIF(pt.by,''), IFNULL(pt.added_by,''))\n"
    "FROM person_tags pt LEFT JOIN tags t ON t.id = pt.tag_id\n"
    "WHERE pt.person_id = ? AND IFNULL(t.hidden,0) = 0";
constexpr const char* kTimelineRunsSql =
    "SELECT r.id, a.name, r.started_at FROM automation_runs r\n"
    "LEFT JOIN automations a ON a.id = r.automation_id\n"
    "WHERE r.person_id = ? AND r.started_at > 0 AND r.state != 'skipped'";
constexpr const char* kTimelineProvidersSql = "SELECT id, provider FROM payments WHERE person_id = ?";
constexpr const char* kTimelineFirstContactSql =
    "SELECT m.direction FROM messages m JOIN threads t ON t.id = m.thread_id\n"
    "WHERE t.person_id = ? AND m.kind != 'system' AND m.direction IN ('in','out')\n"
    "AND m.sent_at > 0 AND m.hidden_at IS NULL\n"
    "AND (m.direction = 'in' OR IFNULL(m.send_state,'sent') = 'sent')\n"
    "ORDER BY m.sent_at, m.id LIMIT 1";

std::string timelineEventsSql() {
    return "SELECT id, kind, title, detail, actor_id, actor_kind,\n"
           "ref_table, ref_id, occurred_at\n"
           "FROM events e\n"
           "WHERE person_id = ? AND " +
           TavikSchema::sqlEventMoneyIsReal("e") +
           "\n"
           "ORDER BY occurred_at ASC";
}

struct TimelineMember {
    std::string name;
    std::string avatar;
};
using TimelineMembers = std::unordered_map<std::string, TimelineMember>;

// Member ids, plus every lower-cased e-mail that belongs to exactly one member.
TimelineMembers timelineMembers(sqlite3* h) {
    TimelineMembers members;
    auto st = Statement::kept(h, kTimelineMembersSql);
    if (!st) return members;
    std::map<std::string, std::set<std::string>> byEmail;
    while (st.step() == SQLITE_ROW) {
        const std::string id = st.text(0);
        members[id] = {st.text(1), st.text(2)};
        const std::string email = utf8::lower(st.text(3));
        if (!email.empty()) byEmail[email].insert(id);
    }
    for (const auto& [email, ids] : byEmail) {
        if (ids.size() != 1 || members.count(email)) continue;
        members[email] = members[*ids.begin()];
    }
    return members;
}

std::string timelineMemberName(const TimelineMembers& members, const std::optional<std::string>& key) {
    if (!key) return {};
    auto it = members.find(*key);
    if (it == members.end()) it = members.find(utf8::lower(*key));
    return it == members.end() ? std::string() : it->second.name;
}

std::optional<std::string> timelineNonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}

// Runs one statement over the person and keeps every mapped row.
void timelineRows(sqlite3* h, const std::string& sql, const std::string& person,
                  const std::function<void(const Statement&)>& each) {
    auto st = Statement::kept(h, sql);
    if (!st) return;
    st.bind(1, person);
    while (st.step() == SQLITE_ROW) each(st);
}

bool timelineStartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string timelineCapitalised(const std::string& text) {
    std::string out = asciiLower(text);
    bool start = true;
    for (auto& c : out) {
        if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        start = c == ' ';
    }
    return out;
}

std::string timelineProviderName(const std::string& provider) {
    static const std::map<std::string, std::string> names = {
        {"stripe", "Stripe"}, {"whop", "Whop"}, {"fanbasis", "FanBasis"}, {"paypal", "PayPal"}, {"manual", "Manual"}};
    if (provider.empty()) return "Unknown";
    auto it = names.find(asciiLower(provider));
    return it != names.end() ? it->second : timelineCapitalised(provider);
}

void timelineEventRows(sqlite3* h, const std::string& person, const TimeFormat& format,
                       const std::unordered_map<std::string, std::string>& stageLabels, const TimelineMembers& members,
                       std::deque<TimelineEvent>& out) {
    static const std::set<std::string> bookingProviders = {"Calendly", "Google Calendar", "Tavik website", "Tavik"};
    timelineRows(h, timelineEventsSql(), person, [&](const Statement& st) {
        const std::string kind = st.text(1);
        const std::string t = st.text(2);
        TimelineEvent e = TimelineLinks::made(st.text(0), kind, t, st.real(8), format);
        e.actorId = timelineNonEmpty(st.optText(4));
        e.actorKind = timelineNonEmpty(st.optText(5));
        e.refTable = timelineNonEmpty(st.optText(6));
        e.refId = timelineNonEmpty(st.optText(7));
        const auto colon = t.find(':');
        const std::string role = colon == std::string::npos ? std::string() : t.substr(0, colon);
        if (kind == "stage") {
            auto label = stageLabels.find(t);
            if (label != stageLabels.end()) e.title = label->second;
            e.detail = TavikSchema::stageCaption(t);
            e.stageKey = t;
        } else if (kind == "assign") {
            const auto member = e.refId ? members.find(*e.refId) : members.end();
            if (member != members.end()) {
                if (!role.empty()) e.title = role + " assigned";
                e.actorName = member->second.name;
                e.actorAvatar = member->second.avatar;
                e.actorRole = role;
            }
        } else {
            e.detail = timelineNonEmpty(st.optText(3));
            if (kind == "call" && t.find(": ") != std::string::npos) e.actorName = timelineMemberName(members, role);
        }
        e.authorName = timelineMemberName(members, e.actorId);
        if (e.actorId && bookingProviders.count(*e.actorId)) e.providerName = *e.actorId;
        out.push_back(std::move(e));
    });
}

void timelineTags(TavikDB& db, const std::string& person, const TimeFormat& format, std::deque<TimelineEvent>& out) {
    db.read([&](sqlite3* h) {
        timelineRows(h, kTimelineTagsSql, person, [&](const Statement& st) {
            const double at = st.real(2);
            if (at <= 0) return;
            const std::string origin = st.text(3);
            const bool ai = origin == "ai";
            const bool automation = origin == "automation";
            TimelineEvent e = TimelineLinks::made("ptag_" + st.text(0), ai ? "ai" : "tag", st.text(1), at, format);
            e.detail = ai ? "Tavik tagged this" : automation ? "Added by an automation" : "Tagged by hand";
            if (ai || automation || origin == "human") e.actorKind = origin;
            e.refTable = "tags";
            e.refId = st.text(0);
            out.push_back(std::move(e));
        });
    });
}

void timelineRuns(TavikDB& db, const std::string& person, const TimeFormat& format,
                  const std::unordered_set<std::string>& listed, std::deque<TimelineEvent>& out) {
    db.read([&](sqlite3* h) {
        timelineRows(h, kTimelineRunsSql, person, [&](const Statement& st) {
            const std::string run = st.text(0);
            if (listed.count(run)) return;
            TimelineEvent e = TimelineLinks::made("run_" + run, "automation", "Automation started", st.real(2), format);
            e.detail = timelineNonEmpty(st.text(1));
            e.actorKind = "automation";
            e.refTable = "automation_runs";
            e.refId = run;
            out.push_back(std::move(e));
        });
    });
}

// Credits the closer in charge to later call-booked, no-show and won lines.
void timelineCloserPass(std::vector<TimelineEvent>& events) {
    static const std::set<std::string> closerStages = {"call_booked", "no_show", "won"};
    std::optional<TimelineMember> closer;
    for (auto& e : events) {
        if (e.kind == "assign" && asciiLower(e.actorRole) == "closer") {
            closer = e.actorName.empty() ? std::nullopt
                                         : std::optional<TimelineMember>(TimelineMember{e.actorName, e.actorAvatar});
            continue;
        }
        if (e.kind == "assign" && e.actorRole.empty() && timelineStartsWith(e.title, "Closer")) {
            closer.reset();
            continue;
        }
        if (closer && closerStages.count(e.stageKey)) {
            e.actorName = closer->name;
            e.actorAvatar = closer->avatar;
            e.actorRole = "Closer";
        }
    }
}

}  // namespace

std::vector<TimelineEvent> TimelineQuery::load(TavikDB& db, const std::string& person, const TimeFormat& format) {
    if (person.empty()) return {};
    std::unordered_map<std::string, std::string> stageLabels;
    for (const auto& stage : TavikSchema::stages()) stageLabels[stage.key] = stage.label;

    // Lines gather in a deque, which grows in small blocks: a lead's
    // timeline runs to thousands of large records, and a vector would move
    // them all and touch fresh memory at every doubling.
    std::deque<TimelineEvent> events;
    TimelineMembers members;
    db.read([&](sqlite3* h) {
        members = timelineMembers(h);
        timelineEventRows(h, person, format, stageLabels, members, events);
    });
    TimelineLinks::load(db, person, format, events);
    timelineTags(db, person, format, events);
    std::unordered_set<std::string> listedRuns;
    for (const auto& e : events)
        if (e.refTable == "automation_runs" && e.refId) listedRuns.insert(*e.refId);
    timelineRuns(db, person, format, listedRuns, events);

    std::unordered_map<std::string, std::string> providers;
    db.read([&](sqlite3* h) {
        timelineRows(h, kTimelineProvidersSql, person,
                     [&](const Statement& st) { providers[st.text(0)] = st.text(1); });
    });
    std::vector<TimelineEvent*> order;
    order.reserve(events.size());
    for (auto& e : events) {
        if (e.authorName.empty() && e.actorId) e.authorName = timelineMemberName(members, e.actorId);
        if (e.refTable == "payments" && e.refId && !providers.empty()) {
            auto it = providers.find(*e.refId);
            if (it != providers.end()) e.providerName = timelineProviderName(it->second);
        }
        order.push_back(&e);
    }
    std::stable_sort(order.begin(), order.end(), [](const TimelineEvent* a, const TimelineEvent* b) {
        if (a->occurredAt != b->occurredAt) return a->occurredAt < b->occurredAt;
        return a->id < b->id;
    });
    std::vector<TimelineEvent> sorted;
    sorted.reserve(order.size());
    for (TimelineEvent* e : order) sorted.push_back(std::move(*e));
    timelineCloserPass(sorted);
    return sorted;
}

std::optional<std::string> TimelineQuery::firstContact(TavikDB& db, const std::string& person) {
    std::optional<std::string> line;
    db.read([&](sqlite3* h) {
        Statement st(h, kTimelineFirstContactSql);
        if (!st) return;
        st.bind(1, person);
        if (st.step() != SQLITE_ROW) return;
        const std::string direction = st.text(0);
        if (direction == "out") line = kTeamFirst;
        if (direction == "in") line = kLeadFirst;
    });
    return line;
}

}  // namespace tavik
