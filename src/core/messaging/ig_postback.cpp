#include "core/messaging/ig_postback.h"

#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_reader_notes.h"
#include "core/messaging/ig_receipts.h"
#include "core/messaging/ig_threads.h"
#include "core/net/json_fields.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr std::string_view kOurButtonPrefix = "tavik_btn:";
constexpr double kTapReplyWindowSeconds = 86400;

std::string tapTrimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

IGPostback::Result IGPostback::apply(const std::string& senderId, const nlohmann::json& payload) {
    auto postback = payload.is_object() ? payload.find("postback") : payload.end();
    if (!payload.is_object() || postback == payload.end() || !postback->is_object())
        return {false, "no postback on the event"};
    const std::string mid = textField(*postback, "mid").value_or("");
    const auto buttonPayload = textField(*postback, "payload");
    std::string title = tapTrimmed(textField(*postback, "title").value_or(""));
    const bool ours = buttonPayload && buttonPayload->rfind(kOurButtonPrefix, 0) == 0;
    if (title.empty() && ours) title = buttonPayload->substr(kOurButtonPrefix.size());
    if (mid.empty()) return {false, "postback carried no mid"};
    if (!ours)
        return {false,
                "not an Tavik button (payload: " + std::string(utf8::prefix(buttonPayload.value_or(""), 40)) + ")"};
    if (title.empty()) return {false, "postback carried no title"};

    std::string igsid;
    if (auto sender = payload.find("sender"); sender != payload.end()) igsid = textField(*sender, "id").value_or("");
    if (igsid.empty()) igsid = senderId;
    const auto person = IGReceipts::person(db_, igsid);
    if (!person) return {false, "no person holds the igsid " + std::string(utf8::prefix(igsid, 12))};
    const auto thread = IGThreads(db_, clock_).existing(*person);
    if (!thread) return {false, "person " + *person + " has no Instagram thread"};

    const double at = [&] {
        auto ms = numberField(payload, "timestamp");
        return ms ? *ms / 1000.0 : clock_.now();
    }();
    const std::string id = IGIds::tap(mid);
    const double now = clock_.now();
    bool inserted = false;
    // The tap and its thread's bump commit together, and only a tap stored
    // now moves the thread: a re-delivered tap leaves a thread read since as
    // it is, and an older tap never pulls the reply window back.
    const bool committed = db_.apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        inserted = false;
        if (!DemoSeed::exec(h,
                            "INSERT OR IGNORE INTO messages (id, thread_id, external_id, direction, kind, body, "
                            "sent_at, updated_at) VALUES(?,?,?,'in','button',?,?,?)",
                            {id, *thread, mid, title, at, now}))
            return false;
        if (sqlite3_changes(h) != 1) return true;
        inserted = true;
        return DemoSeed::exec(h,
                              "UPDATE threads SET last_message_at = MAX(COALESCE(last_message_at,0), ?), "
                              "last_inbound_at = MAX(COALESCE(last_inbound_at,0), ?), "
                              "window_expires_at = MAX(COALESCE(window_expires_at,0), ?), unread = 1, "
                              "updated_at = ? WHERE id = ?",
                              {at, at, at + kTapReplyWindowSeconds, now, *thread});
    });
    if (!committed) return {false, IGReaderNotes::keepPending("the tap could not be written")};
    if (!inserted) return {true, std::string(IGReaderNotes::kAlreadyRecorded)};
    IGSkipped skipped;
    if (auto reload = hooks_().reloadLive)
        reload();
    else
        skipped.add("inbox reload");
    return {true, skipped.onto(std::nullopt)};
}

}  // namespace tavik
