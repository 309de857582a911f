// A second process for the change-log tests: opens the workspace database in
// the folder it is given and adds one person through a change-logged write.
//   store_writer <folder> <person id> [--no-notice]
#include "core/platform/change_notice.h"
#include "core/store/tavik_db.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    tavik::TavikDB db(argv[1]);
    if (!(argc > 3 && std::strcmp(argv[3], "--no-notice") == 0)) {
        db.setChangeNotice(tavik::ChangeNotice::named(tavik::kDatabaseChangedNotice));
    }
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return 1;
    const std::string id = argv[2];
    bool ok = db.apply("people", "person/" + id, "insert", "child", [&](sqlite3* h) {
        sqlite3_stmt* st = nullptr;
        if (!tavik::TavikDB::prepare(h, "INSERT INTO people(id, display_name, updated_at) VALUES(?, 'Child', 1)",
                                     &st)) {
            return false;
        }
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return done;
    });
    return ok ? 0 : 1;
}
