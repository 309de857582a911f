#include "core/messaging/ig_comment.h"

#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_reader_notes.h"
#include "core/messaging/ig_sql.h"
#include "core/net/json_fields.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/ascii.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

const nlohmann::json& commentObject(const nlohmann::json& object, const char* key) {
    static const nlohmann::json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : none;
}

}  // namespace

std::string IGComment::productType(const std::string& mediaProductType) {
    std::string upper;
    for (char c : mediaProductType) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper == "REELS") return "reel";
    if (upper == "STORY") return "story";
    if (upper == "AD") return "ad";
    if (upper == "FEED") return "post";
    return "";
}

IGComment::Result IGComment::apply(const std::string& igId, const std::string& senderId,
                                   const nlohmann::json& payload) {
    std::string commentId = textField(payload, "id").value_or("");
    if (commentId.empty()) commentId = textField(payload, "comment_id").value_or("");
    if (commentId.empty()) return {false, "comment carried no id"};
    const auto& from = commentObject(payload, "from");
    std::string author = textField(from, "id").value_or("");
    if (author.empty()) author = senderId;
    if (author.empty()) return {false, "comment carried no author"};
    if (!igId.empty() && igId == author) return {false, "our own comment"};
    const std::string text = utf8::trimmed(textField(payload, "text").value_or(""));
    if (text.empty()) return {false, "comment had no words"};
    if (IGSql::exists(db_, "SELECT 1 FROM events WHERE ref_table = 'ig_comment' AND ref_id = ?", {commentId}))
        return {true, std::string(IGReaderNotes::kAlreadyRecorded)};

    const IGHooks hooks = hooks_();
    IGSkipped skipped;
    const std::string handle = [&] {
        const std::string raw = textField(from, "username").value_or("");
        auto begin = raw.find_first_not_of(" \t");
        return begin == std::string::npos ? std::string() : raw.substr(begin, raw.find_last_not_of(" \t") - begin + 1);
    }();
    const auto& media = commentObject(payload, "media");
    const std::string mediaId = textField(media, "id").value_or("");
    const std::string surface = productType(textField(media, "media_product_type").value_or(""));
    if (!mediaId.empty()) {
        if (hooks.noteMedia)
            hooks.noteMedia({mediaId, surface, textField(media, "caption").value_or(""),
                             textField(media, "permalink").value_or(""), std::nullopt});
        else
            skipped.add("lead-attribution note");
    }
    const auto found = people_.personFor(author, handle, "comment", surface, mediaId);
    if (!found.person) return {false, IGReaderNotes::keepPending("could not create a person")};
    const std::string person = *found.person;

    const double now = clock_.now();
    const std::string id = IGIds::comment(commentId);
    const std::string title = "Commented on your " + (surface.empty() ? std::string("post") : surface);
    // The event and the person's activity commit together.
    const bool committed = db_.apply("events", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        if (!DemoSeed::exec(h,
                            "INSERT OR IGNORE INTO events (id, person_id, kind, title, detail, actor_kind, "
                            "ref_table, ref_id, occurred_at, updated_at) "
                            "VALUES(?,?,'comment',?,?,'human','ig_comment',?,?,?)",
                            {id, person, title, text, commentId, now, now}))
            return false;
        if (sqlite3_changes(h) != 1) return true;
        return DemoSeed::exec(h,
                              "UPDATE people SET last_activity_at = MAX(COALESCE(last_activity_at,0), ?), "
                              "updated_at = ? WHERE id = ?",
                              {now, now, person});
    });
    if (!committed) return {false, IGReaderNotes::keepPending("the comment could not be written")};
    if (hooks.reloadLive)
        hooks.reloadLive();
    else
        skipped.add("inbox reload");
    return {true, skipped.onto(std::nullopt)};
}

}  // namespace tavik
