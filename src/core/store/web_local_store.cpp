#include "core/store/web_local_store.h"

#include "core/util/utf8.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>

namespace tavik {
namespace fs = std::filesystem;

namespace {

fs::path homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (auto* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::optional<fs::path> WebLocalStore::localStorageDB() { return localStorageDB(homeFolder()); }

std::optional<fs::path> WebLocalStore::localStorageDB(const fs::path& home) {
    if (home.empty()) return std::nullopt;
    const fs::path folder = home / kFolder;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return std::nullopt;
    std::optional<fs::path> kept;
    fs::file_time_type keptDate = fs::file_time_type::min();
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != "localstorage.sqlite3") continue;
        std::error_code e;
        auto size = it->file_size(e);
        if (e || size == 0) continue;
        auto date = it->last_write_time(e);
        if (e) date = fs::file_time_type::min();
        if (!kept || date > keptDate) {
            kept = it->path();
            keptDate = date;
        }
    }
    return kept;
}

std::string WebLocalStore::immutableUri(const fs::path& file) {
    // Every byte outside the unreserved set and "/" is escaped, so that a
    // "?", "#" or "%" in a folder name cannot become part of the URI's query.
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : file.string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out + "?immutable=1";
}

std::map<std::string, std::string> WebLocalStore::read(const std::vector<std::string>& keys) {
    return read(keys, homeFolder());
}

std::map<std::string, std::string> WebLocalStore::read(const std::vector<std::string>& keys, const fs::path& home) {
    std::map<std::string, std::string> values;
    auto file = localStorageDB(home);
    if (!file) return values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(immutableUri(*file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        if (db) sqlite3_close(db);
        return values;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM ItemTable", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return values;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_BLOB: {
                // The pointer first, then its length, as SQLite asks.
                auto p = static_cast<const char*>(sqlite3_column_blob(st, 1));
                const std::string_view blob(p, static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                if (blob.empty()) {
                    values[key] = "";
                } else if (auto text = utf8::fromUtf16le(blob)) {
                    values[key] = std::move(*text);
                } else if (utf8::isValid(blob)) {
                    values[key] = std::string(blob);
                }
                break;
            }
            case SQLITE_TEXT: {
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                values[key] = std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                break;
            }
            default:
                break;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
}

std::optional<std::string> WebLocalStore::read(const std::string& key) {
    auto values = read(std::vector<std::string>{key});
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

}  // namespace tavik
