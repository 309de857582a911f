#include "core/messaging/ig_edits.h"

#include "core/messaging/ig_sql.h"
#include "core/util/clock.h"

namespace tavik {

int IGEdits::mark(const std::string& externalId) {
    if (externalId.empty()) return 0;
    auto id = IGSql::text(db_, "SELECT id FROM messages WHERE external_id = ? ORDER BY id LIMIT 1", {externalId});
    if (!id || id->empty()) return 0;
    const double now = clock_.now();
    return IGSql::write(db_, "messages", *id, "update",
                        "UPDATE messages SET edited_at = ?, updated_at = ? WHERE id = ?", {now, now, *id})
               ? 1
               : 0;
}

}  // namespace tavik
