#include "core/messaging/hidden_thread_restore.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"

namespace tavik {
namespace {

struct RestorePieces {
    const char* assignments;
    // SQLite reads every expression of an UPDATE against the row as it was,
    // so this looks at the other mark's old value, which the statement
    // leaves alone: the thread leaves the archive only when no mark remains.
    const char* unarchiveWhen;
    const char* rowCondition;
};

RestorePieces restorePieces(HiddenThreadRestore::Reason reason) {
    switch (reason) {
        case HiddenThreadRestore::Reason::spam:
            return {"spam = 0, spam_why = NULL, spam_cleared = 1", "automation = 0", "spam = 1"};
        case HiddenThreadRestore::Reason::automation:
            return {"automation = 0, automation_why = NULL, automation_cleared = 1", "spam = 0", "automation = 1"};
        case HiddenThreadRestore::Reason::both:
            break;
    }
    return {
        "spam_cleared = CASE WHEN spam = 1 THEN 1 ELSE spam_cleared END,\n"
        "automation_cleared = CASE WHEN automation = 1 THEN 1 ELSE automation_cleared END,\n"
        "spam = 0, spam_why = NULL, automation = 0, automation_why = NULL",
        "1 = 1", "(spam = 1 OR automation = 1)"};
}

// The one UPDATE a reason runs; two values: the time, then the thread id.
std::string restoreStatement(HiddenThreadRestore::Reason reason) {
    const RestorePieces p = restorePieces(reason);
    return std::string("UPDATE threads SET ") + p.assignments + ",\n    archived = CASE WHEN " + p.unarchiveWhen +
           " THEN 0 ELSE archived END,\n    updated_at = ?\nWHERE id = ? AND private = 0 AND " + p.rowCondition;
}

}  // namespace

bool HiddenThreadRestore::restore(const std::string& thread, Reason reason) {
    return restore(TavikDB::shared(), Clock::system(), Actor::role(), thread, reason);
}

bool HiddenThreadRestore::restore(TavikDB& db, const Clock& clock, const std::string& role, const std::string& thread,
                                  Reason reason) {
    if (role != "owner" || thread.empty()) return false;
    const std::string sql = restoreStatement(reason);
    const double now = clock.now();
    // A statement that matched no row answers false, so the write rolls back
    // and nobody is told of a change that did not happen.
    return db.apply("threads", thread, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, sql, {now, thread}) && sqlite3_changes(h) > 0;
    });
}

}  // namespace tavik
