#include "core/messaging/ig_receipts.h"

#include "core/messaging/ig_sql.h"
#include "core/net/json_fields.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

namespace tavik {

std::optional<std::string> IGReceipts::person(TavikDB& db, const std::string& igsid) {
    if (igsid.empty()) return std::nullopt;
    return IGSql::text(db, "SELECT person_id FROM identities WHERE kind = 'igsid' AND value = ? ORDER BY id LIMIT 1",
                       {igsid});
}

int IGReceipts::apply(const std::string& field, const std::string& senderId, const nlohmann::json& payload) {
    if (field == "messaging_seen") {
        auto read = payload.is_object() ? payload.find("read") : payload.end();
        if (!payload.is_object() || read == payload.end() || !read->is_object()) return 0;
        auto mid = textField(*read, "mid");
        return mid ? markSeen(*mid) : 0;
    }
    if (field != "messaging_deliveries" && field != "message_deliveries") return 0;
    if (!payload.is_object()) return 0;
    auto delivery = payload.find("delivery");
    if (delivery == payload.end() || !delivery->is_object()) return 0;
    auto mids = delivery->find("mids");
    if (mids != delivery->end() && mids->is_array()) {
        int total = 0;
        for (const auto& mid : *mids) {
            if (!mid.is_string() || mid.get_ref<const std::string&>().empty()) continue;
            if (auto found = locate(mid.get<std::string>()))
                total += stamp(found->thread, found->sentAt, "delivered_at");
        }
        return total;
    }
    auto watermark = numberField(*delivery, "watermark");
    if (!watermark) return 0;
    auto who = person(db_, senderId);
    if (!who) return 0;
    return markDelivered(*who, *watermark / 1000.0);
}

int IGReceipts::markSeen(const std::string& externalId) {
    if (externalId.empty()) return 0;
    auto found = locate(externalId);
    return found ? stamp(found->thread, found->sentAt, "read_at") : 0;
}

int IGReceipts::markDelivered(const std::string& person, double upTo) {
    int total = 0;
    for (const auto& thread : threads(person)) total += stamp(thread, upTo, "delivered_at");
    return total;
}

std::optional<IGReceipts::Located> IGReceipts::locate(const std::string& externalId) {
    std::optional<Located> out;
    db_.read([&](sqlite3* h) {
        Statement st(h,
                     "SELECT thread_id, sent_at FROM messages WHERE direction = 'out' AND external_id = ? "
                     "ORDER BY id LIMIT 1");
        if (!st) return;
        st.bind(1, externalId);
        if (st.step() == SQLITE_ROW) out = Located{st.text(0), st.real(1)};
    });
    return out;
}

std::vector<std::string> IGReceipts::threads(const std::string& person) {
    std::vector<std::string> out;
    db_.read([&](sqlite3* h) {
        Statement st(h, "SELECT id FROM threads WHERE person_id = ? AND id IS NOT NULL ORDER BY id");
        if (!st) return;
        st.bind(1, person);
        while (st.step() == SQLITE_ROW) out.push_back(st.text(0));
    });
    return out;
}

int IGReceipts::stamp(const std::string& thread, double upTo, const std::string& column) {
    if (thread.empty() || upTo <= 0) return 0;
    // The column name comes from this file only, never from the event.
    const std::string stamped = column == "read_at" ? "read_at" : "delivered_at";
    const std::string where =
        " FROM messages WHERE direction = 'out' AND " + stamped + " IS NULL AND thread_id = ? AND sent_at <= ?";
    const auto count = IGSql::integer(db_, "SELECT count(*)" + where, {thread, upTo});
    if (count < 1) return 0;
    const double now = clock_.now();
    const bool committed =
        IGSql::write(db_, "messages", "thread/" + thread, "update",
                     "UPDATE messages SET " + stamped + " = ?, updated_at = ? WHERE direction = 'out' AND " + stamped +
                         " IS NULL AND thread_id = ? AND sent_at <= ?",
                     {now, now, thread, upTo});
    return committed ? static_cast<int>(count) : 0;
}

}  // namespace tavik
