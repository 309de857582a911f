// The workspace backup: the export carries the boards with thumbnails inline
// and the old web shell's stores, and an import of it gives the same boards;
// files of any other shape change nothing.
#include "core/board/board_store.h"
#include "core/platform/preferences.h"
#include "core/store/web_local_store.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

namespace tavik {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// 2023-11-14T22:13:20.987Z
constexpr double kBackupNow = 1'700'000'000.9876;

json boardBackupDocument() {
    return json::parse(R"([
      {"id": "b1", "name": "One", "extra": {"kept": true},
       "nodes": [
         {"id": "v1", "type": "video", "position": {"x": 1, "y": 2}, "data": {"thumb": "@thumbstore", "mediaId": "m1"}},
         {"id": "v2", "type": "video", "data": {"thumb": "@thumbstore"}},
         {"id": "n1", "type": "note", "positionAbsolute": {"x": 5, "y": 6}, "width": 300, "height": 100,
          "data": {"text": "hello", "createdAt": 1.5}}
       ],
       "edges": [{"source": "v1", "target": "n1", "data": {"kind": "supports", "arcRisk": "low"}}]},
      {"name": "no id", "nodes": []},
      {"id": "b2"}
    ])");
}

// HOME pointed at a folder of the test's own, so the web shell's stores are
// read from there and nowhere else.
class BoardBackupHome {
public:
    explicit BoardBackupHome(const fs::path& home) {
        if (const char* h = std::getenv("HOME")) previous_ = h;
        setenv("HOME", home.c_str(), 1);
    }
    ~BoardBackupHome() {
        if (previous_)
            setenv("HOME", previous_->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> previous_;
};

void writeBoardBackupFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class BoardBackupTest : public ::testing::Test {
protected:
    std::unique_ptr<BoardStore> makeStore(const fs::path& folder) {
        fs::create_directories(folder);
        BoardStore::Options options;
        options.folder = folder;
        options.legacyFolder = legacy;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.defaults = &defaults;
        return std::make_unique<BoardStore>(options);
    }
    std::unique_ptr<BoardStore> loadedStore() {
        writeBoardBackupFile(home.path() / "ws" / "canvases.json", boardBackupDocument().dump());
        writeBoardBackupFile(home.path() / "ws" / "thumbs.json", R"({"v1": "data:image/jpeg;base64,AAAA"})");
        auto store = makeStore(home.path() / "ws");
        store->load();
        return store;
    }
    static json exported(BoardStore& store) {
        auto bytes = store.exportBackupData();
        EXPECT_TRUE(bytes);
        return bytes ? json::parse(*bytes) : json();
    }

    test::TempHome home;
    test::TempDir userHome;
    BoardBackupHome homeEnv{userHome.path()};
    fs::path legacy = home.path() / "legacy-web";
    ManualClock clock{kBackupNow};
    ManualDelayScheduler scheduler;
    Preferences defaults{"tavik.board.backup.test"};
};

}  // namespace

TEST_F(BoardBackupTest, ExportImportExportGivesTheSameBoards) {
    auto store = loadedStore();
    const json rawBefore = store->rawRoot();
    const json first = exported(*store);
    EXPECT_EQ(first["version"], 4);
    EXPECT_EQ(first["recovery"], true);
    EXPECT_EQ(first["exported"], "2023-11-14T22:13:20.987Z");
    EXPECT_EQ(first["stores"], json::object());
    EXPECT_EQ(store->rawRoot(), rawBefore);  // the thumbnails are filled into a copy only
    EXPECT_FALSE(store->dirty());

    // v1's thumbnail as the store read it from "thumbs.json" goes inline; v2 has none and stays a reference.
    json expected = rawBefore;
    if (auto url = store->thumbURLs().find("v1"); url != store->thumbURLs().end()) {
        EXPECT_EQ(url->second, "data:image/jpeg;base64,AAAA");
        expected[0]["nodes"][0]["data"]["thumb"] = url->second;
    }
    EXPECT_EQ(first["canvases"], expected);

    auto other = makeStore(home.path() / "other");
    EXPECT_EQ(other->importCanvases(first.dump()), 2);  // the board without an id is kept but not counted
    EXPECT_TRUE(other->dirty());
    EXPECT_EQ(other->rawRoot(), expected);
    ASSERT_EQ(other->canvases().size(), 2u);
    EXPECT_EQ(other->canvases()[1]->name, "(untitled)");
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& a = *store->canvases()[i];
        const auto& b = *other->canvases()[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.edges, b.edges);
        ASSERT_EQ(a.nodes.size(), b.nodes.size());
        for (std::size_t n = 0; n < a.nodes.size(); ++n) {
            EXPECT_EQ(std::tuple(a.nodes[n].id, a.nodes[n].x, a.nodes[n].y, a.nodes[n].w, a.nodes[n].h),
                      std::tuple(b.nodes[n].id, b.nodes[n].x, b.nodes[n].y, b.nodes[n].w, b.nodes[n].h));
        }
    }
    const json second = exported(*other);
    EXPECT_EQ(second["canvases"], first["canvases"]);
}

TEST_F(BoardBackupTest, AnyVersionAndABareBoardListImport) {
    const json boards = json::parse(R"([{"id": "a", "nodes": [{"id": "n", "type": "note"}]}, {"id": 5}, {"id": "c"}])");
    std::vector<std::string> files = {boards.dump()};
    for (int version : {3, 4, 5}) files.push_back(json({{"version", version}, {"canvases", boards}}).dump());
    files.push_back(json({{"canvases", boards}}).dump());
    for (const auto& file : files) {
        SCOPED_TRACE(file.substr(0, 40));
        auto store = makeStore(home.path() / "import");
        store->addCanvas("replaced", std::string("old"), false);
        EXPECT_EQ(store->importCanvases(file), 2);
        EXPECT_EQ(store->rawRoot(), boards);  // the board with a number for its id stays, unshown
        ASSERT_EQ(store->canvases().size(), 2u);
        EXPECT_EQ(store->canvases()[0]->name, "(untitled)");
        EXPECT_EQ(store->canvases()[0]->nodes.size(), 1u);
        EXPECT_EQ(store->canvas("old"), nullptr);
    }
}

TEST_F(BoardBackupTest, FilesWithoutABoardListChangeNothing) {
    auto store = loadedStore();
    ASSERT_FALSE(store->dirty());
    const json before = store->rawRoot();
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<std::string> files = {
        R"({"version": 4, "canvases": {}})",
        R"({"version": 4, "canvases": []})",
        R"({"version": 4, "canvases": 3})",
        R"({"version": 4, "stores": {}})",
        R"({"canvases": [{"id": "a"}, "b"]})",
        R"([{"id": "a"}, 7])",
        "[]",
        R"("canvases")",
        "42",
        "null",
        "not json",
        "",
        R"([{"id": "a"})",
        R"({"canvases": [{"id": "a", "data": )" + deep + "}]}",  // nesting no board has
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.substr(0, 40));
        EXPECT_EQ(store->importCanvases(file), std::nullopt);
        EXPECT_EQ(store->rawRoot(), before);
        EXPECT_EQ(store->canvases().size(), 2u);
        EXPECT_FALSE(store->dirty());
    }
    // Brackets inside text are only text.
    EXPECT_EQ(store->importCanvases(R"([{"id": ")" + deep + R"("}])"), 1);
}

TEST_F(BoardBackupTest, StoreValuesComeFromTheFileFirstThenTheWebShell) {
    // The web shell's local storage under the test's home folder.
    const fs::path db = userHome.path() / WebLocalStore::kFolder / "https_app_0" / "localstorage.sqlite3";
    fs::create_directories(db.parent_path());
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TABLE ItemTable (key TEXT, value BLOB);"
                           "INSERT INTO ItemTable VALUES ('quarn_offer', '{\"from\": \"web\"}');"
                           "INSERT INTO ItemTable VALUES ('quarn_mythos', '{\"from\": \"web\"}');"
                           "INSERT INTO ItemTable VALUES ('quarn_level', '42');"
                           "INSERT INTO ItemTable VALUES ('quarn_chats', '[1, 2]');"
                           "INSERT INTO ItemTable VALUES ('tavik_ledger', 'not json');"
                           "INSERT INTO ItemTable VALUES ('not_a_store', '{}');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    const std::map<std::string, std::string> files = {
        {"quarn_offer", R"({"from": "file"})"},  // wins over the web value
        {"quarn_mythos", "{broken"},             // falls back to the web value
        {"quarn_theme", R"("dark")"},            // a bare text is no value
        {"quarn_scout", "[]"},
        {"not_a_store", R"({"x": 1})"},
    };
    for (const auto& [key, text] : files) writeBoardBackupFile(legacy / "stores" / (key + ".json"), text);

    auto store = loadedStore();
    EXPECT_EQ(exported(*store)["stores"], json::parse(R"({
        "quarn_offer": {"from": "file"}, "quarn_mythos": {"from": "web"},
        "quarn_chats": [1, 2], "quarn_scout": []})"));
}

TEST_F(BoardBackupTest, ExportSurvivesTextThatIsNotUtf8) {
    auto store = loadedStore();
    store->setNodeDataValue("b1", "n1", "text", "bad \xff byte");
    const json backup = exported(*store);
    EXPECT_EQ(backup["canvases"][0]["nodes"][2]["data"]["text"], "bad \xEF\xBF\xBD byte");
}

}  // namespace tavik
