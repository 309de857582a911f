#include "core/store/web_local_store.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

namespace tavik {
namespace fs = std::filesystem;

namespace {
std::string utf16le(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

struct WebRow {
    std::string key;
    enum { text, blob, integer, null } type;
    std::string value;
};

void makeStore(const fs::path& file, const std::vector<WebRow>& rows) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE ItemTable (key TEXT, value BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
    for (auto& r : rows) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO ItemTable(key, value) VALUES(?, ?)", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_TRANSIENT);
        switch (r.type) {
            case WebRow::text:
                sqlite3_bind_text(st, 2, r.value.data(), static_cast<int>(r.value.size()), SQLITE_TRANSIENT);
                break;
            case WebRow::blob:
                sqlite3_bind_blob(st, 2, r.value.data(), static_cast<int>(r.value.size()), SQLITE_TRANSIENT);
                break;
            case WebRow::integer:
                sqlite3_bind_int(st, 2, 42);
                break;
            case WebRow::null:
                sqlite3_bind_null(st, 2);
                break;
        }
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

void setAge(const fs::path& file, int hoursAgo) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
}
}  // namespace

class WebLocalStoreTest : public ::testing::Test {
protected:
    test::TempDir home;
    fs::path data = home.path() / WebLocalStore::kFolder;
};

TEST_F(WebLocalStoreTest, NoPredecessorFolderReadsNothing) {
    EXPECT_EQ(WebLocalStore::localStorageDB(home.path()), std::nullopt);
    EXPECT_TRUE(WebLocalStore::read({"quarn_mythos"}, home.path()).empty());
}

TEST_F(WebLocalStoreTest, NewestNonEmptyDatabaseIsRead) {
    makeStore(data / "a" / "localstorage.sqlite3", {{"quarn_offer", WebRow::text, "old"}});
    makeStore(data / "b" / "deep" / "localstorage.sqlite3", {{"quarn_offer", WebRow::text, "new"}});
    setAge(data / "a" / "localstorage.sqlite3", 5);
    setAge(data / "b" / "deep" / "localstorage.sqlite3", 2);
    fs::create_directories(data / "c");
    std::ofstream(data / "c" / "localstorage.sqlite3").flush();  // empty and newest: ignored
    EXPECT_EQ(WebLocalStore::localStorageDB(home.path()), data / "b" / "deep" / "localstorage.sqlite3");
    EXPECT_EQ(WebLocalStore::read({"quarn_offer"}, home.path()),
              (std::map<std::string, std::string>{{"quarn_offer", "new"}}));
}

TEST_F(WebLocalStoreTest, ValuesAsTextOrUtf16Blobs) {
    std::u16string chats = u"[{\"t\":\"héllo 👋\"}]";
    makeStore(
        data / "localstorage.sqlite3",
        {
            {"quarn_chats", WebRow::blob, utf16le(chats)},
            {"quarn_mythos", WebRow::text, "[{\"t\":\"héllo 👋\"}]"},
            {"quarn_inbox", WebRow::blob, ""},
            {"quarn_profile", WebRow::blob, std::string("\xff\xfe\x00", 3)},  // odd length, not UTF-8 either: skipped
            {"quarn_library", WebRow::blob, "plain utf-8 text!"},             // odd length: read as UTF-8
            {"quarn_level", WebRow::integer, ""},
            {"quarn_theme", WebRow::null, ""},
            {"quarn_offer", WebRow::text, "first"},
            {"quarn_offer", WebRow::text, "second"},
            {"unrequested", WebRow::text, "x"},
        });
    auto values = WebLocalStore::read({"quarn_chats", "quarn_mythos", "quarn_inbox", "quarn_profile", "quarn_library",
                                       "quarn_level", "quarn_theme", "quarn_offer", "quarn_missing"},
                                      home.path());
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"quarn_chats", "[{\"t\":\"héllo 👋\"}]"},
                                                          {"quarn_mythos", "[{\"t\":\"héllo 👋\"}]"},
                                                          {"quarn_inbox", ""},
                                                          {"quarn_library", "plain utf-8 text!"},
                                                          {"quarn_offer", "second"}}));
    EXPECT_TRUE(WebLocalStore::read(std::vector<std::string>{}, home.path()).empty());
}

TEST_F(WebLocalStoreTest, FolderNamesThatLookLikeUriSyntaxAreRead) {
    auto odd = data / "a?mode=rwc#x %41 b" / "localstorage.sqlite3";
    makeStore(odd, {{"quarn_knowledge", WebRow::text, "k"}});
    EXPECT_EQ(WebLocalStore::read({"quarn_knowledge"}, home.path()),
              (std::map<std::string, std::string>{{"quarn_knowledge", "k"}}));
    EXPECT_EQ(WebLocalStore::immutableUri("/h/a?b#c %/d.sqlite3"), "file:/h/a%3Fb%23c%20%25/d.sqlite3?immutable=1");
}

}  // namespace tavik
