#include "core/health/session_snapshots.h"

#include "core/health/health_log.h"
#include "core/platform/system_log.h"
#include "core/store/data_store.h"
#include "core/util/clock.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavik {
namespace fs = std::filesystem;

namespace {
constexpr const char* kArea = "snapshot";

// history.sqlite may hold committed pages only in its -wal companion; SQLite's
// backup reads through the log, so the copy is the database as committed.
std::string backupDatabase(const fs::path& from, const fs::path& to) {
    if (fs::exists(to)) return std::strerror(EEXIST);
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    std::string error;
    auto close = [&] {
        if (src) sqlite3_close_v2(src);
        if (dst) sqlite3_close_v2(dst);
    };
    if (sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(src);
        close();
        return error;
    }
    sqlite3_busy_timeout(src, 2000);
    if (sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(dst);
        close();
        return error;
    }
    chmod(to.c_str(), 0600);
    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) {
        error = sqlite3_errmsg(dst);
    } else {
        int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
    }
    if (error.empty()) {
        // One self-contained file: no log companion beside the copy.
        sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    close();
    if (!error.empty()) {
        std::error_code ec;
        fs::remove(to, ec);
    }
    return error;
}

std::string copyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::none, ec);
    if (ec) return ec.message();
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
    return {};
}
}  // namespace

const std::vector<std::string>& SessionSnapshots::files() {
    static const std::vector<std::string> list = {"mythos.json", "clients.json",          "offer.json",
                                                  "chats.json",  "mythos-interview.json", "history.sqlite"};
    return list;
}

bool SessionSnapshots::isSnapshotName(const std::string& name) {
    size_t digits = (!name.empty() && (name[0] == '+' || name[0] == '-')) ? 1 : 0;
    if (digits == name.size()) return false;
    for (size_t i = digits; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    // from_chars reads a leading "-" but not a "+".
    const char* begin = name.data() + (name[0] == '+' ? 1 : 0);
    const char* end = name.data() + name.size();
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

void SessionSnapshots::take() { take(DataStore::nativeDir(), Clock::system()); }

void SessionSnapshots::take(const fs::path& workspace, const Clock& clock) {
    const fs::path backups = workspace / "backups";
    const std::string name = std::to_string(static_cast<long long>(std::trunc(clock.now())));
    const fs::path folder = backups / name;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec) {
        fs::permissions(backups, fs::perms::owner_all, ec);
        if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
    }
    if (ec) {
        HealthLog::shared().note(kArea, "cannot create " + name + ": " + ec.message(), false);
        return;
    }

    int copied = 0;
    for (const auto& file : files()) {
        fs::path from = workspace / file;
        if (!fs::exists(from, ec)) continue;
        auto error = file == "history.sqlite" ? backupDatabase(from, folder / file) : copyFile(from, folder / file);
        if (error.empty())
            ++copied;
        else
            HealthLog::shared().note(kArea, "copy " + file + " failed: " + error, false);
    }

    std::vector<std::string> names;
    bool listed = true;
    for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
        auto entry = it->path().filename().string();
        if (isSnapshotName(entry)) names.push_back(entry);
    }
    if (ec) listed = false;
    if (listed) {
        std::sort(names.begin(), names.end(), std::greater<>());
        for (size_t i = kKeep; i < names.size(); ++i) {
            std::error_code ignored;
            fs::remove_all(backups / names[i], ignored);
        }
    }

    systemLog("tavik.snapshots: " + std::to_string(copied) + " files → backups/" + name);
}

}  // namespace tavik
