#include "core/messaging/outbound.h"

#include "core/health/product_telemetry.h"
#include "core/messaging/ig_send.h"
#include "core/messaging/inbox_reload.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace tavik {
namespace {

constexpr const char* kOutboundInsert =
    "INSERT INTO messages(id, thread_id, direction, actor_id, kind, body, media_path, duration_ms, media_shape, "
    "sent_at, updated_at, automation_id, media_link) VALUES(?, ?, 'out', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kOutboundThreadTouch =
    "UPDATE threads SET last_message_at = ?, updated_at = ?, unread = 0 WHERE id = ?";
constexpr const char* kOutboundPersonTouch = "UPDATE people SET last_activity_at = ?, updated_at = ? WHERE id = ?";
constexpr const char* kOutboundStampSent =
    "UPDATE messages SET external_id = ?, delivered_at = ?, send_state = 'sent', send_error = NULL, updated_at = ? "
    "WHERE id = ?";
constexpr const char* kOutboundMark = "UPDATE messages SET send_state = ?, send_error = ?, updated_at = ? WHERE id = ?";
constexpr const char* kOutboundMediaLink = "UPDATE messages SET media_link = ?, updated_at = ? WHERE id = ?";
constexpr const char* kOutboundLastInbound =
    "SELECT MAX(sent_at) FROM messages WHERE thread_id = ? AND direction = 'in'";

// This machine's sends without an outcome: the change log holds their insert
// under a local actor. The time window keeps the look-up on the log's time index.
constexpr const char* kOutboundInterrupted =
    "SELECT m.id FROM messages m "
    "WHERE m.direction = 'out' AND m.send_state IS NULL AND m.external_id IS NULL "
    "AND substr(m.id, 1, 2) = 'm_' AND m.sent_at < ? "
    "AND EXISTS (SELECT 1 FROM changes c WHERE c.at BETWEEN m.sent_at - 60 AND m.sent_at + 60 "
    "AND c.tbl = 'messages' AND c.key = m.id AND c.op = 'insert' AND c.actor <> 'remote') "
    "ORDER BY m.sent_at, m.id";
// Settles only a row still without an outcome.
constexpr const char* kOutboundSettle =
    "UPDATE messages SET send_state = ?, send_error = ?, updated_at = ? "
    "WHERE id = ? AND send_state IS NULL AND external_id IS NULL";

// Milliseconds of a voice note, truncated; NULL for a length that is not one.
DemoSeed::B outboundDurationMs(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return std::monostate{};
    return static_cast<std::int64_t>(std::trunc(seconds * 1000));
}

// The live inbox reads its rows again, on the main thread.
void outboundReloadInbox() {
    MainThread::post([] { InboxReload::request(false); });
}

}  // namespace

std::optional<std::string> Outbound::record(TavikDB& db, const Clock& clock, const std::string& text,
                                            const std::string& threadId, const std::string& personId,
                                            const std::optional<VoiceNote::Take>& voice,
                                            const std::optional<Photo>& photo, const std::string& automation) {
    // Instagram carries one attachment per message; the caller splits them.
    if (voice && photo) return std::nullopt;

    const double now = clock.now();
    const std::string id = "m_" + uuidV4(UuidCase::lower);
    std::string kind = "text";
    DemoSeed::B mediaPath, duration, shape, link;
    if (photo) {
        kind = "image";
        mediaPath = DemoSeed::textOrNull(photo->path);
        link = photo->link;  // "" until the upload has finished
    } else if (voice) {
        kind = "voice";
        mediaPath = DemoSeed::textOrNull(voice->path);
        duration = outboundDurationMs(voice->seconds);
        shape = DemoSeed::textOrNull(voice->packed());
    }
    const std::vector<DemoSeed::B> row = {
        id,       threadId, Actor::me(), kind, DemoSeed::textOrNull(text),       mediaPath,
        duration, shape,    now,         now,  DemoSeed::textOrNull(automation), link};
    const bool kept = db.apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kOutboundInsert, row) &&
               DemoSeed::exec(h, kOutboundThreadTouch, {now, now, threadId}) &&
               DemoSeed::exec(h, kOutboundPersonTouch, {now, now, personId});
    });
    if (!kept) return std::nullopt;
    return id;
}

std::optional<std::string> Outbound::record(const std::string& text, const std::string& threadId,
                                            const std::string& personId, const std::optional<VoiceNote::Take>& voice,
                                            const std::optional<Photo>& photo, const std::string& automation) {
    return record(TavikDB::shared(), Clock::system(), text, threadId, personId, voice, photo, automation);
}

bool Outbound::deliver(TavikDB& db, const Clock& clock, const Delivery& d) {
    const auto to = IGSend::recipient(db, d.personId);
    if (!to || to->empty()) {
        mark(db, clock, d.rowId, kNoRecipientState, kNoRecipientWhy);
        return false;
    }
    IGSend::Message message;
    message.to = *to;
    message.text = d.text;
    message.clientId = d.rowId;
    message.audioUrl = d.audioUrl;
    message.imageUrl = d.imageUrl;
    message.buttons = d.buttons;
    message.commentId = d.commentId;
    const auto result = IGSend::send(message);
    if (result.sent) {
        stampSent(db, clock, d.rowId, result.messageId);
        if (d.userInitiated) ProductTelemetry::event(ProductEvent::messageSucceeded, nlohmann::json::object());
        return true;
    }
    mark(db, clock, d.rowId, result.state, result.why);
    if (d.userInitiated) {
        ProductTelemetry::event(ProductEvent::messageFailed, nlohmann::json::object());
        ProductTelemetry::event(ProductEvent::workflowFailed, {{"operation", "send"}, {"error_code", "refused"}});
    }
    return false;
}

bool Outbound::deliver(const Delivery& delivery) { return deliver(TavikDB::shared(), Clock::system(), delivery); }

void Outbound::stampSent(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& externalId) {
    const double now = clock.now();
    db.apply("messages", rowId, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kOutboundStampSent, {externalId, now, now, rowId});
    });
    outboundReloadInbox();
}

void Outbound::mark(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& state,
                    const std::string& error) {
    const double now = clock.now();
    db.apply("messages", rowId, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kOutboundMark, {state, error, now, rowId});
    });
    outboundReloadInbox();
}

void Outbound::mark(const std::string& rowId, const std::string& state, const std::string& error) {
    mark(TavikDB::shared(), Clock::system(), rowId, state, error);
}

void Outbound::markFailed(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& why) {
    mark(db, clock, rowId, kRefusedState, why);
}

void Outbound::markFailed(const std::string& rowId, const std::string& why) {
    markFailed(TavikDB::shared(), Clock::system(), rowId, why);
}

bool Outbound::stampMediaLink(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& url) {
    if (rowId.empty() || url.empty()) return false;
    const double now = clock.now();
    return db.apply("messages", rowId, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kOutboundMediaLink, {url, now, rowId});
    });
}

bool Outbound::stampMediaLink(const std::string& rowId, const std::string& url) {
    return stampMediaLink(TavikDB::shared(), Clock::system(), rowId, url);
}

std::optional<double> Outbound::lastInboundAt(TavikDB& db, const std::string& threadId) {
    std::optional<double> at;
    db.read([&](sqlite3* h) {
        Statement st(h, kOutboundLastInbound);
        if (!st) return;
        st.bind(1, threadId);
        if (st.step() == SQLITE_ROW && !st.isNull(0)) at = st.real(0);
    });
    return at;
}

std::optional<double> Outbound::lastInboundAt(const std::string& threadId) {
    return lastInboundAt(TavikDB::shared(), threadId);
}

int Outbound::settleInterrupted(TavikDB& db, double now) {
    std::vector<std::string> ids;
    db.read([&](sqlite3* h) {
        Statement st(h, kOutboundInterrupted);
        if (!st) return;
        st.bind(1, now - kInterruptedAfterSeconds);
        while (st.step() == SQLITE_ROW) ids.push_back(st.text(0));
    });
    int settled = 0;
    for (const auto& id : ids) {
        std::int64_t changed = 0;
        const bool kept = db.apply("messages", id, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
            const bool ok = DemoSeed::exec(h, kOutboundSettle, {kInterruptedState, kInterruptedWhy, now, id});
            changed = sqlite3_changes64(h);
            return ok;
        });
        if (kept && changed > 0) ++settled;
    }
    if (settled > 0) outboundReloadInbox();
    return settled;
}

}  // namespace tavik
