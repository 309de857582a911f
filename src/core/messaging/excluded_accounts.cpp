#include "core/messaging/excluded_accounts.h"

#include "core/messaging/inbox_reload.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

namespace tavik {
namespace {

constexpr const char* kExcludeSql =
    "INSERT OR REPLACE INTO excluded_accounts(handle, note, excluded_by, at)\n"
    "VALUES(?,?,?,?)";
constexpr const char* kIncludeSql = "DELETE FROM excluded_accounts WHERE handle = ?";

}  // namespace

std::string ExcludedAccounts::key(const std::string& handle) {
    std::string out = utf8::lower(utf8::trimmed(handle));
    if (!out.empty() && out.front() == '@') out.erase(0, 1);
    return out;
}

bool ExcludedAccounts::add(TavikDB& db, const std::string& handle, const std::string& note, const Clock& clock) {
    const std::string k = key(handle);
    if (k.empty()) return false;
    DemoSeed::B noted = std::monostate{};
    if (!note.empty()) noted = note;
    const std::string by = Actor::me();
    const double now = clock.now();
    const bool committed = db.apply("excluded_accounts", k, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kExcludeSql, {k, noted, by, now});
    });
    if (!committed) return false;
    InboxReload::request(false);
    return true;
}

bool ExcludedAccounts::remove(TavikDB& db, const std::string& handle) {
    const std::string k = key(handle);
    const bool committed = db.apply("excluded_accounts", k, "delete", TavikDB::defaultActor(),
                                    [&](sqlite3* h) { return DemoSeed::exec(h, kIncludeSql, {k}); });
    if (!committed) return false;
    InboxReload::request(false);
    return true;
}

}  // namespace tavik
