#include "core/messaging/ig_inbound.h"

#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_reader_notes.h"
#include "core/messaging/ig_sql.h"
#include "core/messaging/ig_threads.h"
#include "core/net/json_fields.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace tavik {
namespace {

constexpr double kReplyWindowSeconds = 86400;
constexpr std::size_t kLongestLinkSlug = 64;

const nlohmann::json& inboundMember(const nlohmann::json& object, const char* key) {
    static const nlohmann::json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// "sender"."id" and the like: the id inside an object member, "" when absent.
std::string inboundNestedId(const nlohmann::json& payload, const char* key) {
    return textField(inboundMember(payload, key), "id").value_or("");
}

std::optional<std::string> nonEmptyText(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The last path component of an address whose path begins with "/l/".
std::optional<std::string> trackedLinkSlug(const std::string& piece) {
    auto scheme = piece.find("://");
    if (scheme == std::string::npos || scheme == 0) return std::nullopt;
    auto slash = piece.find('/', scheme + 3);
    if (slash == std::string::npos || slash == scheme + 3) return std::nullopt;
    std::string path = piece.substr(slash);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.rfind("/l/", 0) != 0) return std::nullopt;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string slug = path.substr(path.rfind('/') + 1);
    if (slug.empty() || slug.size() > kLongestLinkSlug) return std::nullopt;
    return slug;
}

}  // namespace

IGInbound::IGInbound(TavikDB& db, const Clock& clock, HookSource hooks)
    : db_(db), clock_(clock), hooks_(std::move(hooks)), lookups_(std::make_unique<SerialQueue>("tavik.ig.profiles")) {}

IGInbound::~IGInbound() { settle(); }

void IGInbound::settle() {
    lookups_->sync([] {});
}

double IGInbound::messageTime(const nlohmann::json& payload) const {
    if (auto ms = numberField(payload, "timestamp")) return *ms / 1000.0;
    return clock_.now();
}

bool IGInbound::already(const std::string& mid) {
    return IGSql::exists(db_, "SELECT 1 FROM messages WHERE external_id = ?", {mid});
}

long long IGInbound::messageCount(const std::string& thread) {
    return IGSql::integer(db_, "SELECT COUNT(*) FROM messages WHERE thread_id = ?", {thread});
}

bool IGInbound::isPrivate(const std::string& person) {
    return IGSql::exists(db_, "SELECT 1 FROM threads WHERE person_id = ? AND (private = 1 OR archived = 1) LIMIT 1",
                         {person});
}

void IGInbound::reloadLive(const IGHooks& hooks, IGSkipped& skipped) {
    if (hooks.reloadLive)
        hooks.reloadLive();
    else
        skipped.add("inbox reload");
}

void IGInbound::startMediaFetch(const Attachment& a, const std::string& messageId, const IGHooks& hooks,
                                IGSkipped& skipped) {
    if (a.fetch.empty()) return;
    if (a.kind == "voice") {
        if (hooks.fetchAudio)
            hooks.fetchAudio(a.fetch, messageId);
        else
            skipped.add("voice download");
    } else if (hooks.fetchCover) {
        hooks.fetchCover(a.fetch, messageId);
    } else {
        skipped.add("media download");
    }
}

IGInbound::Recorded IGInbound::record(const Draft& d) {
    Recorded out;
    const std::string id = IGIds::message(d.mid);
    const double now = clock_.now();
    DemoSeed::B actor;
    if (d.outbound) actor = Actor::me();
    DemoSeed::B delivered;
    if (d.outbound) delivered = d.at;
    auto optional = [](const std::optional<std::string>& v) { return v ? DemoSeed::B(*v) : DemoSeed::B(); };
    out.committed = db_.apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        out.inserted = false;
        if (!DemoSeed::exec(
                h,
                "INSERT OR IGNORE INTO messages (id, thread_id, external_id, direction, actor_id, kind, "
                "body, reply_to_context, media_link, media_title, delivered_at, sent_at, updated_at) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {id, d.thread, d.mid, std::string(d.outbound ? "out" : "in"), actor, d.kind, optional(d.body),
                 optional(d.replyTo), optional(d.link), optional(d.title), delivered, d.at, now}))
            return false;
        if (sqlite3_changes(h) != 1) return true;  // stored before: nothing else moves
        out.inserted = true;
        // The times only rise and the reply window only moves later, so the
        // order events are applied in does not matter.
        const bool thread =
            d.outbound ? DemoSeed::exec(h,
                                        "UPDATE threads SET last_message_at = MAX(COALESCE(last_message_at,0), ?), "
                                        "unread = 0, updated_at = ? WHERE id = ?",
                                        {d.at, now, d.thread})
                       : DemoSeed::exec(h,
                                        "UPDATE threads SET last_message_at = MAX(COALESCE(last_message_at,0), ?), "
                                        "last_inbound_at = MAX(COALESCE(last_inbound_at,0), ?), "
                                        "window_expires_at = MAX(COALESCE(window_expires_at,0), ?), "
                                        "unread = unread + 1, updated_at = ? WHERE id = ?",
                                        {d.at, d.at, d.at + kReplyWindowSeconds, now, d.thread});
        return thread && DemoSeed::exec(h,
                                        "UPDATE people SET last_activity_at = MAX(COALESCE(last_activity_at,0), ?), "
                                        "updated_at = ? WHERE id = ?",
                                        {d.at, now, d.person});
    });
    if (!out.committed) out.inserted = false;
    return out;
}

IGInbound::Result IGInbound::apply(const std::string& senderId, bool outbound, const nlohmann::json& payload,
                                   const std::optional<std::string>& spam) {
    const auto& message = inboundMember(payload, "message");
    if (!message.is_object()) return {false, "no message on the event"};
    if (outbound || boolField(message, "is_echo").value_or(false)) return echo(message, payload);
    if (boolField(message, "is_deleted").value_or(false)) return {false, "the sender unsent this message"};
    const std::string mid = textField(message, "mid").value_or("");
    if (mid.empty()) return {false, "message carried no mid"};
    std::string sender = inboundNestedId(payload, "sender");
    if (sender.empty()) sender = senderId;
    if (sender.empty()) return {false, "message carried no sender"};

    const std::string text = textField(message, "text").value_or("");
    const auto attached = attachment(message);
    const bool unsupported = boolField(message, "is_unsupported").value_or(false);
    if (text.empty() && !attached && !unsupported) return {false, "message had neither text nor an attachment"};

    const IGHooks hooks = hooks_();
    IGSkipped skipped;
    std::string origin = "dm", detail, media;
    if (attached && attached->kind == "story_reply" && !attached->mediaId.empty()) {
        if (hooks.noteMedia)
            hooks.noteMedia({attached->mediaId, "story", "", "", std::nullopt});
        else
            skipped.add("lead-attribution note");
        origin = "story_reply";
        detail = "story";
        media = attached->mediaId;
    }

    const auto found = personFor(sender, "", origin, detail, media);
    if (!found.person) return {false, IGReaderNotes::keepPending("could not create a person")};
    const std::string person = *found.person;
    const auto thread = IGThreads(db_, clock_).instagram(person, true);
    if (!thread) return {false, IGReaderNotes::keepPending("could not open a thread for " + person)};
    if (already(mid)) return {true, std::string(IGReaderNotes::kAlreadyRecorded)};

    Draft draft;
    draft.mid = mid;
    draft.thread = *thread;
    draft.person = person;
    draft.kind = attached ? attached->kind : (unsupported ? "image" : "text");
    draft.body = !text.empty() ? nonEmptyText(text) : (attached ? nonEmptyText(attached->label) : std::nullopt);
    draft.replyTo = replyContext(message);
    draft.link = attached ? nonEmptyText(attached->link) : std::nullopt;
    draft.title = attached ? nonEmptyText(attached->title) : std::nullopt;
    draft.at = messageTime(payload);
    const auto recorded = record(draft);
    if (!recorded.committed) return {false, IGReaderNotes::keepPending("the message could not be written")};
    // Another drain stored it between the check and the insert.
    if (!recorded.inserted) return {true, std::string(IGReaderNotes::kAlreadyRecorded)};

    const std::string messageId = IGIds::message(mid);
    if (attached) startMediaFetch(*attached, messageId, hooks, skipped);
    if (found.createdWithoutHandle) lookups_->async([this, person, sender] { nameIfMissing(person, sender, ""); });
    reloadLive(hooks, skipped);

    if (isPrivate(person)) return {true, skipped.onto(std::string("owner-only conversation"))};
    const auto count = messageCount(*thread);
    const std::string mark = spam.value_or("");
    if (!mark.empty()) {
        if (mark.rfind("automation:", 0) == 0) return {true, skipped.onto("automation: " + mark.substr(11))};
        if (hooks.moveToSpam)
            hooks.moveToSpam(person, "Marked as spam (" + mark + ")");
        else
            skipped.add("stage move");
        if (hooks.archive)
            hooks.archive(*thread);
        else
            skipped.add("archive");
        return {true, skipped.onto("spam: " + mark)};
    }
    if (hooks.captureContacts)
        hooks.captureContacts(text, person);
    else
        skipped.add("contact capture");
    if (count == 1) {
        if (hooks.routeLead)
            hooks.routeLead(person, sender);
        else
            skipped.add("lead routing");
    }
    return {true, skipped.onto(std::nullopt)};
}

IGInbound::Result IGInbound::echo(const nlohmann::json& message, const nlohmann::json& payload) {
    const std::string mid = textField(message, "mid").value_or("");
    if (mid.empty()) return {false, "echo carried no mid"};
    // A message sent from here carries the id the send answer stamped.
    if (already(mid)) return {true, std::string(IGReaderNotes::kAlreadyRecorded)};
    const std::string recipient = inboundNestedId(payload, "recipient");
    if (recipient.empty()) return {false, "echo carried no recipient"};
    const std::string sender = inboundNestedId(payload, "sender");
    if (!sender.empty() && sender == recipient) return {false, "echo addressed to this account"};
    const std::string text = textField(message, "text").value_or("");
    const auto attached = attachment(message);
    if (text.empty() && !attached) return {false, "echo had neither text nor an attachment"};

    const IGHooks hooks = hooks_();
    IGSkipped skipped;
    const auto found = personFor(recipient, "", "dm", "outbound", "");
    if (!found.person) return {false, IGReaderNotes::keepPending("could not create a person")};
    const std::string person = *found.person;
    const auto thread = IGThreads(db_, clock_).instagram(person, true);
    if (!thread) return {false, IGReaderNotes::keepPending("could not open a thread for " + person)};

    Draft draft;
    draft.mid = mid;
    draft.thread = *thread;
    draft.person = person;
    draft.kind = attached ? attached->kind : "text";
    draft.body = !text.empty() ? nonEmptyText(text) : (attached ? nonEmptyText(attached->label) : std::nullopt);
    draft.replyTo = replyContext(message);
    draft.link = attached ? nonEmptyText(attached->link) : std::nullopt;
    draft.title = attached ? nonEmptyText(attached->title) : std::nullopt;
    draft.at = messageTime(payload);
    draft.outbound = true;
    const auto recorded = record(draft);
    if (!recorded.committed) return {false, IGReaderNotes::keepPending("the message could not be written")};
    if (!recorded.inserted) return {true, std::string(IGReaderNotes::kAlreadyRecorded)};

    const std::string messageId = IGIds::message(mid);
    stampTrackedLinks(text, person, messageId, hooks, skipped);
    if (found.createdWithoutHandle) {
        if (!hooks.routeLead) skipped.add("lead routing");
        lookups_->async([this, person, recipient, route = hooks.routeLead] {
            nameIfMissing(person, recipient, "");
            if (route) route(person, recipient);
        });
    }
    if (attached) startMediaFetch(*attached, messageId, hooks, skipped);
    reloadLive(hooks, skipped);
    return {true, skipped.onto(std::string("recorded a message sent elsewhere"))};
}

void IGInbound::stampTrackedLinks(const std::string& text, const std::string& person, const std::string& message,
                                  const IGHooks& hooks, IGSkipped& skipped) {
    if (text.empty() || text.find("/l/") == std::string::npos) return;
    std::vector<std::string> slugs;
    std::istringstream pieces(text);
    for (std::string piece; pieces >> piece;) {
        if (auto slug = trackedLinkSlug(piece)) slugs.push_back(*slug);
    }
    if (slugs.empty()) return;
    std::vector<std::string> kept;
    db_.read([&](sqlite3* h) {
        Statement st(h, "SELECT 1 FROM link_sends WHERE slug = ? AND person_id = ? AND message_id IS NULL LIMIT 1");
        if (!st) return;
        for (const auto& slug : slugs) {
            st.reset();
            st.bind(1, slug).bind(2, person);
            if (st.step() == SQLITE_ROW) kept.push_back(slug);
        }
    });
    if (kept.empty()) return;
    if (hooks.markLinksSent)
        hooks.markLinksSent(kept, message);
    else
        skipped.add("link stamping");
}

}  // namespace tavik
