#include "core/messaging/thread_query.h"

#include "core/health/health_log.h"
#include "core/messaging/inbox_hooks.h"
#include "core/messaging/inbox_reload.h"
#include "core/messaging/inbox_row_sql.h"
#include "core/messaging/search_fold.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"

#include <cmath>
#include <map>
#include <set>

namespace tavik {
namespace {

// Ages and gaps beyond this are all "very long ago"; clamping keeps the
// integer conversions defined for any time handed in.
constexpr double kLongestGap = 1e12;

double clampedGap(double seconds) {
    if (std::isnan(seconds)) return 0;
    return std::min(std::max(seconds, -kLongestGap), kLongestGap);
}

void writeFlag(TavikDB& db, const Clock& clock, const std::string& threadId, const std::string& sql, bool flag,
               bool* kept = nullptr) {
    if (threadId.empty()) return;
    const bool ok = db.apply("threads", threadId, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, sql, {std::int64_t{flag ? 1 : 0}, clock.now(), threadId});
    });
    if (kept) *kept = ok;
    InboxReload::request(false);
}

}  // namespace

std::vector<ThreadRowModel> ThreadQuery::load() { return load(TavikDB::shared(), Clock::system().now()); }

std::vector<ThreadRowModel> ThreadQuery::load(TavikDB& db, double now) {
    const auto review = needingALook();
    const auto team = Team::read(db);
    const auto stages = InboxRowSql::Stages::builtIn();
    static const std::string sql = InboxRowSql::statement(InboxRowSql::inbox());

    std::vector<ThreadRowModel> rows;
    const std::size_t count = InboxRowSql::each(
        db, sql, now, stages, [&](std::size_t upperBound) { rows.resize(upperBound); },
        [&](std::size_t index, InboxRowSql::Facts&& f) { rows[index] = row(std::move(f), team, review, now); });
    rows.resize(count);
    return rows;
}

ThreadQuery::Team ThreadQuery::Team::read(TavikDB& db) {
    Team team;
    db.read([&](sqlite3* h) {
        Statement st(h, "SELECT id, name, IFNULL(avatar_path,'') FROM team WHERE active = 1");
        while (st.step() == SQLITE_ROW) {
            team.names[st.text(0)] = st.text(1);
            team.avatars[st.text(0)] = st.text(2);
        }
    });
    return team;
}

std::set<std::string> ThreadQuery::needingALook() {
    if (auto needing = InboxHooks::installed().peopleNeedingALook) return needing();
    return {};
}

ThreadRowModel ThreadQuery::row(InboxRowSql::Facts&& f, const Team& team, const std::set<std::string>& review,
                                double now) {
    ThreadRowModel r;
    r.id = std::move(f.person);
    r.threadId = std::move(f.threadId);
    r.windowExpiresAt = f.windowExpiresAt;
    r.lastInboundAt = f.lastInboundAt;
    r.needsALook = review.count(r.id) > 0;
    r.avatarSeed = f.handle;
    r.searchText = SearchFold::fold(f.name);
    r.searchText += '\x01';
    r.searchText += SearchFold::fold(f.handle);
    r.searchText += '\x01';
    r.searchText += SearchFold::fold(f.preview);
    r.searchText += '\x01';
    r.handle = std::move(f.handle);
    r.displayName = std::move(f.name);
    r.avatarPath = std::move(f.avatarPath);
    r.preview = std::move(f.preview);
    r.stage = std::move(f.stage);
    r.stageLabel = std::move(f.stageLabel);
    r.tags = std::move(f.tags);
    r.tagIds = std::move(f.tagIds);
    r.ownership = InboxOwnership::make(f.setterId, f.closerId, team.names, team.avatars);
    r.setterId = std::move(f.setterId);
    r.closerId = std::move(f.closerId);
    r.unread = f.unread;
    r.stamp = ago(f.threadLastMessageAt.value_or(now), now);
    r.listedAt = f.threadLastMessageAt;
    r.urgency = f.urgency;
    r.triage = std::move(f.triage);
    r.outbound = f.outbound;
    r.archived = f.archived;
    r.isPrivate = f.isPrivate;
    r.verified = f.verified;
    r.followUpAt = f.followUpAt;
    r.automaticFollowUp = std::move(f.automaticFollowUp);
    r.latestReadAt = f.latestReadAt;
    r.lastMessageAt = f.latestDeliveredAt;
    return r;
}

std::vector<ThreadQuery::Hidden> ThreadQuery::hidden() { return hidden(TavikDB::shared(), Actor::role()); }

std::vector<ThreadQuery::Hidden> ThreadQuery::hidden(TavikDB& db, const std::string& role) {
    // The inbox shows private conversations to the owner only; the list of
    // hidden ones must not show them to anyone else either.
    const std::string privateRule = role == "owner" ? "" : "AND IFNULL(t.private, 0) = 0 ";
    const std::string sql =
        "SELECT p.id, IFNULL(p.handle, ''), IFNULL(p.display_name, ''), "
        "CASE WHEN IFNULL(t.spam_why, '') <> '' THEN t.spam_why ELSE IFNULL(t.automation_why, '') END, "
        "lower(ltrim(IFNULL(p.handle, ''), '@')) IN (SELECT handle FROM excluded_accounts), t.id "
        "FROM people p JOIN threads t ON t.person_id = p.id "
        "WHERE p.deleted = 0 AND (t.archived = 0 OR t.spam = 1 OR t.automation = 1) "
        "AND (t.spam = 1 OR t.automation = 1 "
        "OR lower(ltrim(IFNULL(p.handle, ''), '@')) IN (SELECT handle FROM excluded_accounts)) " +
        privateRule + "ORDER BY IFNULL(t.last_message_at, 0) DESC LIMIT 200";
    std::vector<Hidden> out;
    db.read([&](sqlite3* h) {
        Statement st(h, sql);
        if (!st) return;
        while (st.step() == SQLITE_ROW)
            out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.int64(4) != 0, st.text(5)});
    });
    return out;
}

void ThreadQuery::setArchived(const std::string& threadId, bool archived) {
    setArchived(TavikDB::shared(), Clock::system(), Actor::role(), threadId, archived);
}

void ThreadQuery::setArchived(TavikDB& db, const Clock& clock, const std::string& role, const std::string& threadId,
                              bool archived) {
    if (role != "owner") return;
    bool kept = false;
    writeFlag(db, clock, threadId, "UPDATE threads SET archived = ?, updated_at = ? WHERE id = ?", archived, &kept);
    // Forget only what was really archived: a refused or failed write keeps
    // the conversation and everything the assistant knows about it.
    if (!archived || !kept) return;
    std::string person, name, handle;
    db.read([&](sqlite3* h) {
        Statement st(h,
                     "SELECT p.id, p.display_name, p.handle FROM people p JOIN threads t ON t.person_id = p.id "
                     "WHERE t.id = ?");
        if (!st) return;
        st.bind(1, threadId);
        if (st.step() == SQLITE_ROW) {
            person = st.text(0);
            name = st.text(1);
            handle = st.text(2);
        }
    });
    if (auto forget = InboxHooks::installed().forgetLead) {
        forget(person, name, handle);
    } else if (!person.empty()) {
        HealthLog::shared().note(
            "inbox", "An archived lead's assistant memory was not forgotten: forgetting is not built yet.", false);
    }
}

void ThreadQuery::setPrivate(const std::string& threadId, bool isPrivate) {
    setPrivate(TavikDB::shared(), Clock::system(), Actor::role(), threadId, isPrivate);
}

void ThreadQuery::setPrivate(TavikDB& db, const Clock& clock, const std::string& role, const std::string& threadId,
                             bool isPrivate) {
    if (role != "owner") return;
    writeFlag(db, clock, threadId, "UPDATE threads SET private = ?, updated_at = ? WHERE id = ?", isPrivate);
}

std::string ThreadQuery::ago(double t, double now) {
    const double d = clampedGap(now - t);
    if (d < 60) return "now";
    if (d < 3600) return std::to_string(static_cast<long long>(d / 60)) + "m";
    if (d < 86400) return std::to_string(static_cast<long long>(d / 3600)) + "h";
    return std::to_string(static_cast<long long>(d / 86400)) + "d";
}

std::string ThreadQuery::spellGap(double seconds) {
    long long h = static_cast<long long>(clampedGap(seconds) / 3600);
    if (h < 1) h = 1;
    if (h <= 47) return std::to_string(h) + (h == 1 ? " hour" : " hours");
    if (h <= 335) return std::to_string(h / 24) + " days";
    if (h <= 1343) return std::to_string(h / 168) + " weeks";
    const long long months = h / 720;
    return std::to_string(months) + (months == 1 ? " month" : " months");
}

Urgency ThreadQuery::urgency(std::optional<double> expires, std::optional<double> lastInbound,
                             std::optional<double> lastOutbound, std::optional<std::string>, std::optional<int> sla,
                             double now) {
    return InboxRowSql::urgency(expires, lastInbound, lastOutbound, sla, now);
}

}  // namespace tavik
