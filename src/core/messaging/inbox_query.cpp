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
    db.read([&](sqlite3* h) {
        Statement st(h, sql);
        if (!st) return;
        while (st.step() == SQLITE_ROW) {
            auto f = InboxRowSql::read(st.get(), now, stages);
            InboxRow r;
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
            out.push_back(std::move(r));
        }
    });
    return out;
}

Urgency InboxQuery::urgency(std::optional<double> expires, std::optional<double> lastInbound,
                            std::optional<double> lastOutbound, std::optional<int> sla, double now) {
    return InboxRowSql::urgency(expires, lastInbound, lastOutbound, sla, now);
}

}  // namespace tavik
