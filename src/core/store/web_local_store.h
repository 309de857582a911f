#pragma once
// Reads named values, read-only, out of the local storage of the web shell
// that ran the workspace before this program, so that later parts can carry
// the old data forward (backup export, the business-knowledge fallbacks, the
// old chat list). Every failure reads as "no old data".
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class WebLocalStore {
public:
    // The predecessor shell's browser-engine data folder, under the home folder.
    static constexpr const char* kFolder = "Library/WebKit/com.quendalmorr.velmarid/WebsiteData";

    // The newest non-empty "localstorage.sqlite3" below the folder.
    static std::optional<std::filesystem::path> localStorageDB();
    static std::optional<std::filesystem::path> localStorageDB(const std::filesystem::path& home);

    static std::map<std::string, std::string> read(const std::vector<std::string>& keys);
    static std::map<std::string, std::string> read(const std::vector<std::string>& keys,
                                                   const std::filesystem::path& home);
    static std::optional<std::string> read(const std::string& key);

    // The read-only, lock-free SQLite URI of a database file.
    static std::string immutableUri(const std::filesystem::path& file);
};

}  // namespace tavik
