#include "core/messaging/inbox_row_sql.h"

#include "core/messaging/inbox_signal_display.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/util/comma_list.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <thread>

namespace tavik {
namespace {

// A packed tag field without the two separators, so a label, reason or piece
// of evidence that holds one cannot shift the fields and lose the tag.
std::string packedField(const std::string& expression) {
    return "REPLACE(REPLACE(" + expression + ", char(1), ''), char(2), '')";
}

std::optional<double> optionalReal(const Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    return st.real(column);
}

bool isOne(const Statement& st, int column) {
    return sqlite3_column_type(st.get(), column) == SQLITE_INTEGER && st.int64(column) == 1;
}

}  // namespace

std::string InboxRowSql::statement(const Options& options) {
    const std::string sep = " || char(1) || ";
    const std::string tags = "(SELECT group_concat(" + packedField("tg.label") + sep +
                             packedField("IFNULL(tg.facet, '')") + sep + packedField("tg.id") + sep +
                             "IFNULL(pt.at, 0)" + sep + packedField("IFNULL(pt.by, '" + options.missingBy + "')") +
                             sep + packedField("IFNULL(pt.why, '')") + sep + packedField("IFNULL(pt.evidence, '[]')") +
                             sep + "IFNULL(pt.confidence, " + options.missingConfidence +
                             "), char(2)) FROM person_tags pt JOIN tags tg ON tg.id = pt.tag_id "
                             "WHERE pt.person_id = p.id AND IFNULL(tg.hidden, 0) <> 1)";
    const std::string tagIds =
        options.tagIds ? "(SELECT group_concat(tag_id, ',') FROM person_tags WHERE person_id = p.id)" : "NULL";
    // The newest message (pending and failed sends included) gives the
    // preview, the direction and the read receipt; the latest delivered one
    // (inbound, or sent or still waiting for its answer) the follow-up and
    // triage times. Each is found once per thread through the thread's
    // message index and then read by rowid.
    return "SELECT p.id, p.handle, p.display_name, p.stage, "
           "t.last_message_at, t.last_inbound_at, t.unread, t.window_expires_at, t.id, "
           "CASE WHEN nm.rowid IS NULL THEN '' WHEN IFNULL(nm.body, '') <> '' THEN nm.body "
           "ELSE CASE nm.kind WHEN 'image' THEN 'Photo' WHEN 'video' THEN 'Video' WHEN 'voice' THEN 'Voice message' "
           "WHEN 'share' THEN 'Shared a post' ELSE '' END END, "
           "nm.direction, " +
           tags + ", " + tagIds +
           ", p.setter_id, p.closer_id, IFNULL(p.avatar_path, ''), t.archived, IFNULL(t.private, 0), "
           "IFNULL(p.ig_verified, 0), t.follow_up_at, "
           "IFNULL((SELECT body FROM summaries WHERE id = 'sum_followup_state_' || p.id), ''), "
           "IFNULL((SELECT body FROM summaries WHERE id = 'sum_followup_control_' || p.id), ''), "
           "IFNULL(ld.id, ''), "
           "EXISTS (SELECT 1 FROM automation_runs WHERE person_id = p.id AND state = 'running'), "
           "ld.sent_at, ld.direction, "
           "CASE WHEN nm.direction = 'out' AND (nm.send_state IS NULL OR nm.send_state = 'sent') AND nm.read_at > 0 "
           "THEN nm.read_at END, "
           "MAX(IFNULL((SELECT MAX(created_at) FROM calls WHERE person_id = p.id), 0), "
           "IFNULL((SELECT MAX(created_at) FROM payments WHERE person_id = p.id AND status = 'paid' "
           "AND IFNULL(verified, '') <> ''), 0)), "
           "(SELECT MAX(scheduled_at) FROM calls WHERE person_id = p.id AND status = 'booked'), "
           "IFNULL((SELECT body FROM summaries WHERE id = 'sum_inbox_state_' || p.id), '') "
           "FROM people p JOIN threads t ON t.person_id = p.id "
           "LEFT JOIN messages nm ON nm.rowid = (SELECT rowid FROM messages WHERE thread_id = t.id "
           "ORDER BY sent_at DESC, id DESC LIMIT 1) "
           "LEFT JOIN messages ld ON ld.rowid = (SELECT rowid FROM messages WHERE thread_id = t.id "
           "AND (direction = 'in' OR send_state IS NULL OR send_state = 'sent') ORDER BY sent_at DESC, id DESC LIMIT "
           "1) "
           "WHERE p.deleted = 0 AND IFNULL(t.spam, 0) = 0 AND IFNULL(t.automation, 0) = 0 "
           "AND lower(ltrim(IFNULL(p.handle, ''), '@')) NOT IN (SELECT handle FROM excluded_accounts) " +
           (options.onlyPeople ? "AND p.id IN (SELECT value FROM json_each(?1)) " : std::string()) +
           "ORDER BY t.last_message_at DESC, t.id";
}

InboxRowSql::Stages InboxRowSql::Stages::builtIn() {
    Stages out;
    for (const auto& s : TavikSchema::stages()) {
        out.label[s.key] = s.label;
        out.sla[s.key] = s.sla;
    }
    return out;
}

Urgency InboxRowSql::urgency(std::optional<double> expires, std::optional<double> lastInbound,
                             std::optional<double> lastOutbound, std::optional<int> sla, double now) {
    if (!lastInbound) return Urgency::resting;
    // The business has answered since the lead last wrote.
    if (*lastInbound <= lastOutbound.value_or(0)) return Urgency::resting;
    if (expires && *expires - now > 0) {
        const double left = *expires - now;
        if (left < 3600) return Urgency::expiring;
        if (left < 14400) return Urgency::closing;
    }
    if (sla && now - *lastInbound > *sla * 3600.0) return Urgency::due;
    return Urgency::resting;
}

InboxRowSql::Facts InboxRowSql::copy(const Statement& st) {
    Facts f;
    f.person = st.text(0);
    f.handle = st.text(1);
    f.name = st.text(2);
    f.stage = st.text(3);
    f.threadLastMessageAt = optionalReal(st, 4);
    f.lastInboundAt = optionalReal(st, 5);
    f.unread = st.int64(6);
    f.windowExpiresAt = optionalReal(st, 7);
    f.threadId = st.text(8);
    f.preview = st.text(9);
    f.outbound = st.text(10) == "out";
    f.raw.tags = st.text(11);
    f.raw.tagIds = st.text(12);
    f.setterId = st.text(13);
    f.closerId = st.text(14);
    f.avatarPath = st.text(15);
    f.archived = isOne(st, 16);
    f.isPrivate = isOne(st, 17);
    f.verified = isOne(st, 18);
    f.followUpAt = optionalReal(st, 19);
    f.raw.followUpState = st.text(20);
    f.raw.followUpControl = st.text(21);
    f.raw.latestId = st.text(22);
    f.raw.automated = st.int64(23) != 0;
    f.latestDeliveredAt = optionalReal(st, 24);
    f.raw.latestInbound = st.text(25) == "in";
    f.latestReadAt = optionalReal(st, 26);
    f.raw.progressAt = optionalReal(st, 27);
    f.raw.nextCallAt = optionalReal(st, 28);
    f.raw.triage = st.text(29);
    return f;
}

void InboxRowSql::settle(Facts& f, double now, const Stages& stages) {
    if (!f.windowExpiresAt && f.lastInboundAt) f.windowExpiresAt = *f.lastInboundAt + 86400;
    f.tags = InboxSignalDisplay::decode(f.raw.tags);
    f.tagIds = commaList(f.raw.tagIds);

    auto label = stages.label.find(f.stage);
    f.stageLabel = label != stages.label.end() ? label->second : f.stage;
    auto sla = stages.sla.find(f.stage);
    const double lastMessage = f.threadLastMessageAt.value_or(now);
    f.urgency =
        urgency(f.windowExpiresAt, f.lastInboundAt, f.outbound ? std::optional<double>(lastMessage) : std::nullopt,
                sla != stages.sla.end() ? sla->second : std::nullopt, now);

    AutomaticFollowUp::Conversation c;
    c.messageId = f.raw.latestId;
    c.lastAt = f.latestDeliveredAt;
    c.inbound = f.raw.latestInbound;
    c.stage = f.stage;
    c.hidden = f.archived || f.isPrivate;
    c.automated = f.raw.automated;
    c.expires = f.windowExpiresAt;
    c.reminder = f.followUpAt;
    c.now = now;
    c.progressAt = f.raw.progressAt;
    c.nextCallAt = f.raw.nextCallAt;
    f.automaticFollowUp = AutomaticFollowUp::active(f.raw.followUpState, f.raw.followUpControl, c);
    f.triage = InboxTriage::current(f.raw.triage, f.latestDeliveredAt, f.stage, f.followUpAt, now);
    f.raw = {};
}

std::size_t InboxRowSql::each(TavikDB& db, const std::string& sql, double now, const Stages& stages,
                              const std::function<void(std::size_t)>& prepare,
                              const std::function<void(std::size_t, Facts&&)>& emit) {
    return each(db, sql, now, stages, nullptr, prepare, emit);
}

std::size_t InboxRowSql::each(TavikDB& db, const std::string& sql, double now, const Stages& stages,
                              const Before& before, const std::function<void(std::size_t)>& prepare,
                              const std::function<void(std::size_t, Facts&&)>& emit) {
    // Big enough that a worker's start is paid back many times over; small
    // enough that a few batches in flight keep memory flat.
    constexpr std::size_t kBatch = 2048;
    const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
    auto settleBatch = [&](std::vector<Facts> batch, std::size_t first) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            settle(batch[i], now, stages);
            emit(first + i, std::move(batch[i]));
        }
    };
    std::size_t count = 0;
    std::deque<std::future<void>> inFlight;
    db.read([&](sqlite3* h) {
        // Kept prepared: a targeted reload of one conversation runs this
        // statement again and again, and preparing it costs more than the row.
        Statement st = Statement::kept(h, sql);
        if (!st) return;
        // The bound and the rows come from one snapshot: another process
        // adding threads in between must not outgrow the list.
        const bool snapshot = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        struct End {
            sqlite3* h;
            bool open;
            ~End() {
                if (open) sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            }
        } end{h, snapshot};
        std::string people = "[]";
        if (before) {
            auto wanted = before(h);
            if (!wanted) return;
            people = std::move(*wanted);
        }
        const bool restricted = sqlite3_bind_parameter_count(st.get()) > 0;
        Statement bound = Statement::kept(
            h, restricted ? "SELECT count(*) FROM threads WHERE person_id IN (SELECT value FROM json_each(?1))"
                          : "SELECT count(*) FROM threads");
        if (restricted) {
            bound.bind(1, people);
            st.bind(1, people);
        }
        const std::size_t upperBound =
            bound && bound.step() == SQLITE_ROW ? static_cast<std::size_t>(bound.int64(0)) : 0;
        bound.reset();
        prepare(upperBound);
        std::vector<Facts> batch;
        batch.reserve(std::min(kBatch, upperBound));
        while (count + batch.size() < upperBound && st.step() == SQLITE_ROW) {
            batch.push_back(copy(st));
            if (batch.size() < kBatch) continue;
            if (inFlight.size() >= workers) {
                inFlight.front().get();
                inFlight.pop_front();
            }
            inFlight.push_back(std::async(std::launch::async, settleBatch, std::move(batch), count));
            count += kBatch;
            batch = {};
            batch.reserve(kBatch);
        }
        // The tail (a small workspace's only batch) is settled here.
        st.reset();
        if (end.open) {
            end.open = false;
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
        const std::size_t first = count;
        count += batch.size();
        settleBatch(std::move(batch), first);
    });
    for (auto& f : inFlight) f.get();
    return count;
}

}  // namespace tavik
