#include "core/messaging/inbox_query.h"

#include "core/messaging/inbox_row_sql.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {

std::vector<InboxRow> InboxQuery::rows(double now) { return rows(TavikDB::shared(), now); }

std::vector<InboxRow> InboxQuery::rows(TavikDB& db, double now) {
    const auto stages = InboxRowSql::Stages::builtIn();
    static const std::string sql = InboxRowSql::statement(InboxRowSql::reader());
    std::vector<InboxRow> out;
    const std::size_t count = InboxRowSql::each(
        db, sql, now, stages, [&](std::size_t upperBound) { out.resize(upperBound); },
        [&](std::size_t index, InboxRowSql::Facts&& f) {
            InboxRow& r = out[index];
            r.id = std::move(f.person);
            r.threadId = std::move(f.threadId);
            r.handle = std::move(f.handle);
            r.name = std::move(f.name);
            r.stage = std::move(f.stage);
            r.stageLabel = std::move(f.stageLabel);
            r.preview = std::move(f.preview);
            r.outbound = f.outbound;
            r.unread = f.unread;
            r.lastMessageAt = f.threadLastMessageAt.value_or(now);
            r.lastInboundAt = f.lastInboundAt;
            r.windowExpiresAt = f.windowExpiresAt;
            r.tags = std::move(f.tags);
            r.setterId = std::move(f.setterId);
            r.closerId = std::move(f.closerId);
            r.avatarPath = std::move(f.avatarPath);
            r.archived = f.archived;
            r.isPrivate = f.isPrivate;
            r.verified = f.verified;
            r.urgency = f.urgency;
            r.followUpAt = f.followUpAt;
            r.automaticFollowUp = std::move(f.automaticFollowUp);
            r.triage = std::move(f.triage);
            r.latestReadAt = f.latestReadAt;
        });
    out.resize(count);
    return out;
}

Urgency InboxQuery::urgency(std::optional<double> expires, std::optional<double> lastInbound,
                            std::optional<double> lastOutbound, std::optional<int> sla, double now) {
    return InboxRowSql::urgency(expires, lastInbound, lastOutbound, sla, now);
}

}  // namespace tavik
