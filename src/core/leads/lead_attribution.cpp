#include "core/leads/lead_attribution.h"

#include "core/messaging/inbox_model.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <map>
#include <utility>
#include <vector>

namespace tavik {
namespace {

// The story a webhook message event answered and who sent it; nothing for
// anything else, the account's own echoes included.
std::optional<std::pair<std::string, std::string>> storyReply(const char* payload) {
    if (!payload) return std::nullopt;
    const nlohmann::json event = nlohmann::json::parse(payload, nullptr, false);
    if (!event.is_object()) return std::nullopt;
    const auto message = event.find("message");
    if (message == event.end() || !message->is_object()) return std::nullopt;
    const auto reply = message->find("reply_to");
    if (reply == message->end() || !reply->is_object()) return std::nullopt;
    const auto story = reply->find("story");
    if (story == reply->end() || !story->is_object()) return std::nullopt;
    const auto id = story->find("id");
    if (id == story->end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    const auto echo = message->find("is_echo");
    if (echo != message->end() && echo->is_boolean() && echo->get<bool>()) return std::nullopt;
    const auto sender = event.find("sender");
    if (sender == event.end() || !sender->is_object()) return std::nullopt;
    const auto senderId = sender->find("id");
    if (senderId == sender->end() || !senderId->is_string()) return std::nullopt;
    return std::make_pair(senderId->get<std::string>(), id->get<std::string>());
}

}  // namespace

bool LeadAttribution::note(const std::string& media, const std::string& kind, const std::string& caption,
                           const std::string& permalink, std::optional<double> postedAt, const LeadEnv& env) {
    if (media.empty()) return false;
    const double now = env.clock.now();
    static const std::string kUpsert =
        "INSERT INTO ig_media(id, kind, caption, permalink, posted_at,\n"
        "                     seen_at, updated_at)\n"
        "VALUES(?,?,?,?,?,?,?)\n"
        "ON CONFLICT(id) DO UPDATE SET\n"
        "    kind      = COALESCE(NULLIF(excluded.kind,''),      ig_media.kind),\n"
        "    caption   = COALESCE(NULLIF(excluded.caption,''),   ig_media.caption),\n"
        "    permalink = COALESCE(NULLIF(excluded.permalink,''), ig_media.permalink),\n"
        "    posted_at = COALESCE(excluded.posted_at,            ig_media.posted_at),\n"
        "    seen_at    = excluded.seen_at,\n"
        "    updated_at = excluded.updated_at";
    const DemoSeed::B posted = postedAt ? DemoSeed::B(*postedAt) : DemoSeed::B();
    return env.db.apply("ig_media", media, "upsert", TavikDB::defaultActor(), [&](sqlite3* db) {
        return DemoSeed::exec(db, kUpsert, {media, kind, caption, permalink, posted, now, now});
    });
}

void LeadAttribution::backfill(const LeadEnv& env) {
    if (env.db.metaValue(kDoneKey) == "1") return;
    // Setting the flag first keeps a pass that stops half way from running
    // twice, but while writes are refused nothing could be done at all.
    if (!env.db.writesEnabled()) return;
    env.db.setMetaValue(kDoneKey, "1");

    std::map<std::string, std::string> stories;                   // sender's scoped id -> story id
    std::vector<std::pair<std::string, std::string>> candidates;  // person, scoped id
    env.db.read([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        if (TavikDB::prepare(db, "SELECT payload FROM ig_events WHERE field = 'messages'", &st)) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (auto reply = storyReply(text)) stories[reply->first] = reply->second;
            }
            sqlite3_finalize(st);
        }
        static const std::string kCandidates =
            "SELECT t.person_id, IFNULL(i.value,'')\n"
            "  FROM threads t\n"
            "  JOIN messages m ON m.id = (\n"
            "        SELECT id FROM messages WHERE thread_id = t.id\n"
            "         AND direction = 'in' ORDER BY sent_at ASC LIMIT 1)\n"
            "  JOIN people p ON p.id = t.person_id\n"
            "  LEFT JOIN identities i\n"
            "         ON i.person_id = t.person_id AND i.kind = 'igsid'\n"
            " WHERE m.kind = 'story_reply'\n"
            "   AND IFNULL(p.source_media,'') = ''\n"
            "   AND p.source IN ('dm','')";
        st = nullptr;
        if (TavikDB::prepare(db, kCandidates, &st)) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* person = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const auto* scoped = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                candidates.emplace_back(person ? person : "", scoped ? scoped : "");
            }
            sqlite3_finalize(st);
        }
    });

    static const std::string kMark =
        "UPDATE people\n"
        "   SET source = 'story_reply', source_detail = 'story',\n"
        "       source_media = ?, updated_at = ?\n"
        " WHERE id = ? AND IFNULL(source_media,'') = ''";
    for (const auto& candidate : candidates) {
        const std::string& person = candidate.first;
        const std::string& scoped = candidate.second;
        // A lead without a scoped id matches no sender.
        const auto found = scoped.empty() ? stories.end() : stories.find(scoped);
        const std::string story = found == stories.end() ? std::string() : found->second;
        const double now = env.clock.now();
        env.db.apply("people", "person/" + person, "update", TavikDB::defaultActor(), [&](sqlite3* db) {
            return DemoSeed::exec(db, kMark, {DemoSeed::textOrNull(story), now, person});
        });
        if (!story.empty()) note(story, "story", "", "", std::nullopt, env);
    }

    // Lists that show sources pick the change up.
    MainThread::post([] {
        if (InboxModel* live = InboxModel::live()) live->reload(false);
    });
}

}  // namespace tavik
