// A second process for the change-log tests: opens the workspace database in
// the folder it is given and makes one change-logged write.
//   store_writer <folder> <person id> [--no-notice]        adds a person
//   store_writer <folder> --message <message id> <thread id> [body]
//                                                          adds an inbound text message now
#include "core/platform/change_notice.h"
#include "core/store/tavik_db.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool step(sqlite3* h, const char* sql, const std::vector<std::string>& texts, double at) {
    sqlite3_stmt* st = nullptr;
    if (!tavik::TavikDB::prepare(h, sql, &st)) return false;
    int i = 1;
    for (const auto& text : texts) sqlite3_bind_text(st, i++, text.c_str(), -1, SQLITE_TRANSIENT);
    if (at > 0) sqlite3_bind_double(st, i, at);
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool message = std::strcmp(argv[2], "--message") == 0;
    if (message && argc < 5) return 2;
    tavik::TavikDB db(argv[1]);
    if (message || !(argc > 3 && std::strcmp(argv[3], "--no-notice") == 0)) {
        db.setChangeNotice(tavik::ChangeNotice::named(tavik::kDatabaseChangedNotice));
    }
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return 1;
    if (message) {
        const std::string id = argv[3];
        const std::string thread = argv[4];
        const std::string body = argc > 5 ? argv[5] : "Hello from the other process";
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        return db.apply("messages", id, "insert", "child",
                        [&](sqlite3* h) {
                            return step(h,
                                        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, "
                                        "updated_at) VALUES(?, ?, 'in', 'text', ?, ?4, ?4)",
                                        {id, thread, body}, now);
                        })
                   ? 0
                   : 1;
    }
    const std::string id = argv[2];
    bool ok = db.apply("people", "person/" + id, "insert", "child", [&](sqlite3* h) {
        return step(h, "INSERT INTO people(id, display_name, updated_at) VALUES(?, 'Child', 1)", {id}, 0);
    });
    return ok ? 0 : 1;
}
