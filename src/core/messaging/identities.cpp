#include "core/messaging/identities.h"

#include "core/messaging/ig_sql.h"

namespace tavik {

std::optional<std::string> Identities::igsid(const std::string& person) {
    return IGSql::text(db_,
                       "SELECT value FROM identities WHERE person_id = ? AND kind = 'igsid' "
                       "ORDER BY confidence DESC, id LIMIT 1",
                       {person});
}

}  // namespace tavik
