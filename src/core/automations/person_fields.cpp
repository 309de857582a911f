#include "core/automations/person_fields.h"

#include "core/automations/automation_sync.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

namespace tavik {

std::string PersonFields::key(std::string_view field) {
    std::string out;
    for (char32_t c : utf8::decode(utf8::lower(field))) {
        if (c == U'_' || utf8::isLetterOrDigit(c)) utf8::append(out, c);
    }
    return out;
}

bool PersonFields::set(const std::string& person, const std::string& field, const std::string& value) {
    const std::string cleaned = key(field);
    if (cleaned.empty() || person.empty()) return false;
    const double now = AutomationSync::clock().now();
    return AutomationSync::db().apply(
        "person_fields", person + "|" + cleaned, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
            return DemoSeed::exec(h,
                                  "INSERT OR REPLACE INTO person_fields(person_id, field, value, updated_at) "
                                  "VALUES(?,?,?,?)",
                                  {person, cleaned, value, now});
        });
}

}  // namespace tavik
