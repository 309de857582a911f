#include "core/messaging/ig_threads.h"

#include "core/messaging/identities.h"
#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_sql.h"
#include "core/util/clock.h"

namespace tavik {

std::optional<std::string> IGThreads::existing(const std::string& person) {
    return IGSql::text(db_,
                       "SELECT id FROM threads WHERE person_id = ? AND channel = 'instagram' "
                       "ORDER BY COALESCE(last_message_at, 0) DESC, id LIMIT 1",
                       {person});
}

std::optional<std::string> IGThreads::instagram(const std::string& person, bool creating) {
    if (auto found = existing(person)) return found;
    if (!creating) return std::nullopt;
    auto igsid = Identities(db_).igsid(person);
    if (!igsid) return std::nullopt;
    // Keyed on the igsid, not the person id: a person made by hand or from
    // another source still gets the thread every other machine derives.
    const std::string thread = IGIds::thread(*igsid);
    const bool committed = IGSql::write(db_, "threads", "person/" + person + "/thread/" + thread, "insert",
                                        "INSERT OR IGNORE INTO threads (id, person_id, channel, external_id, unread, "
                                        "updated_at) VALUES(?,?,'instagram',?,0,?)",
                                        {thread, person, "ig_" + *igsid, clock_.now()});
    if (!committed) return std::nullopt;
    if (auto found = existing(person)) return found;
    return thread;
}

}  // namespace tavik
