// The board document as the store reads it: the typed model beside the raw
// dictionaries, the parsing rules, the legacy anchor rename, blob files, and
// a document that cannot be read.
#include "core/board/board_store.h"
#include "core/health/health_log.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/stable_hash.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class BoardStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<BoardStore> make() {
        BoardStore::Options o;
        o.folder = home.path() / "ws";
        o.legacyFolder = home.path() / "legacy";
        o.clock = &clock;
        o.scheduler = &scheduler;
        o.defaults = &defaults;
        fs::create_directories(o.folder);
        return std::make_unique<BoardStore>(o);
    }
    void write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder() { return home.path() / "ws"; }

    TempHome home;
    ManualClock clock{1'800'000'000.0};
    ManualDelayScheduler scheduler;
    Preferences defaults{"com.tavikapp.boards-test"};
};

TEST_F(BoardStoreTest, LoadsTypedBoardsBesideTheRawOnesAndKeepsWhatItCannotType) {
    const json doc = json::parse(R"([
      {"id": "b1", "name": "Brain", "extra": {"kept": true}, "nodes": [
        {"id": "n1", "type": "note", "position": {"x": 1, "y": 2}, "positionAbsolute": {"x": 10, "y": 20},
         "width": "300", "selected": true, "style": {"z": 1}, "data": {"text": "hi", "deep": {"k": [1]}}},
        {"id": "n2", "type": "anchor", "position": {"x": 0, "y": 0}, "width": 940, "height": 688},
        {"id": "n3", "type": "profile", "width": 500, "height": 900},
        {"id": "n4", "type": "video", "data": {"ratio": "landscape"}},
        {"id": "n5", "type": "video", "data": {"ratio": "square"}},
        {"type": "note"}],
       "edges": [
        {"source": "n1", "target": "n2", "sourceHandle": "right", "data": {"kind": "hates", "assembledRun": null}},
        {"id": "e2", "source": "n2", "target": "n3", "data": {"kind": "supports", "arcRisk": "low"}},
        {"id": "e3", "source": "n2"}]},
      {"name": "no id", "nodes": []},
      {"id": "b2"}
    ])");
    write(folder() / "canvases.json", doc.dump());
    auto store = make();
    store->load();

    ASSERT_EQ(store->canvases().size(), 2u);
    EXPECT_EQ(store->rawRoot(), doc);  // every key survives, boards without ids too
    const auto& b1 = *store->canvases()[0];
    EXPECT_EQ(b1.name, "Brain");
    EXPECT_EQ(store->canvases()[1]->name, "(untitled)");
    ASSERT_EQ(b1.nodes.size(), 5u);
    const Node& n1 = b1.nodes[0];
    EXPECT_EQ(std::pair(n1.x, n1.y), std::pair(10.0, 20.0));    // positionAbsolute wins
    EXPECT_EQ(std::pair(n1.w, n1.h), std::pair(340.0, 200.0));  // a digit string is no width
    EXPECT_TRUE(n1.selected);
    EXPECT_EQ(n1.data["deep"]["k"][0], 1);
    EXPECT_EQ(std::pair(b1.nodes[1].w, b1.nodes[1].h), std::pair(1040.0, 740.0));
    EXPECT_EQ(std::pair(b1.nodes[2].w, b1.nodes[2].h), std::pair(660.0, 322.0));
    EXPECT_EQ(std::pair(b1.nodes[3].w, b1.nodes[3].h), std::pair(200.0, 340.0));
    EXPECT_EQ(std::pair(b1.nodes[4].w, b1.nodes[4].h), std::pair(240.0, 300.0));
    ASSERT_EQ(b1.edges.size(), 2u);
    EXPECT_EQ(b1.edges[0].id, "n1->n2");
    EXPECT_EQ(b1.edges[0].sourceHandle, "right");
    EXPECT_FALSE(b1.edges[0].kind);
    EXPECT_TRUE(b1.edges[0].machine);
    EXPECT_EQ(b1.edges[1].kind, "supports");
    EXPECT_EQ(b1.edges[1].arcRisk, "low");
    EXPECT_FALSE(b1.edges[1].machine);

    struct Dims {
        const char* type;
        json data;
        std::pair<double, double> dims;
    };
    for (const auto& c : std::vector<Dims>{{"step", json::object(), {260, 180}},
                                           {"video", json::object(), {200, 340}},
                                           {"session", json::object(), {256, 240}},
                                           {"client", json::object(), {330, 470}},
                                           {"offer", json::object(), {340, 368}},
                                           {"frame", json::object(), {200, 356}}})
        EXPECT_EQ(BoardStore::defaultDims(c.type, c.data), c.dims) << c.type;
    EXPECT_EQ(BoardStore::num(json(7)), 7.0);
    EXPECT_EQ(BoardStore::num(json(2.5)), 2.5);
    EXPECT_FALSE(BoardStore::num(json("7")));
    EXPECT_FALSE(BoardStore::num(json::object()));
}

TEST_F(BoardStoreTest, TheLegacyAnchorIsRenamedOnceWithTheFirstFileKept) {
    const std::string old = R"([{"id": "b", "nodes": [{"id": "claude", "type": "claude", "data": {"who": "claude"}},
        {"id": "x", "type": "note"}], "edges": [{"id": "e-claude-1", "source": "claude", "target": "x",
        "sourceHandle": "claude-port", "data": {"note": "claude"}}]}])";
    write(folder() / "canvases.json", old);
    json boards = json::parse(old);
    EXPECT_EQ(BoardStore::migrateLegacyAnchor(boards, folder() / "canvases.json"), 4);
    EXPECT_EQ(boards[0]["nodes"][0]["id"], "anchor");
    EXPECT_EQ(boards[0]["nodes"][0]["type"], "anchor");
    EXPECT_EQ(boards[0]["nodes"][0]["data"]["who"], "claude");
    EXPECT_EQ(boards[0]["edges"][0]["id"], "e-anchor-1");
    EXPECT_EQ(boards[0]["edges"][0]["source"], "anchor");
    EXPECT_EQ(boards[0]["edges"][0]["sourceHandle"], "claude-port");
    EXPECT_EQ(boards[0]["edges"][0]["data"]["note"], "claude");
    EXPECT_EQ(read(folder() / "canvases.json.pre-claude-rename"), old);

    // Loading such a document writes the migrated form at once.
    auto store = make();
    store->load();
    EXPECT_EQ(store->canvases()[0]->nodes[0].id, "anchor");
    ASSERT_TRUE(store->flushPendingWrites());
    EXPECT_EQ(json::parse(read(folder() / "canvases.json"))[0]["edges"][0]["id"], "e-anchor-1");
    EXPECT_EQ(read(folder() / "canvases.json.pre-claude-rename"), old);

    // A later migration never replaces the first copy.
    write(folder() / "canvases.json", R"([{"id": "b", "nodes": [{"id": "claude", "type": "note"}]}])");
    json again = json::parse(read(folder() / "canvases.json"));
    EXPECT_EQ(BoardStore::migrateLegacyAnchor(again, folder() / "canvases.json"), 1);
    EXPECT_EQ(read(folder() / "canvases.json.pre-claude-rename"), old);
}

TEST_F(BoardStoreTest, LongValuesGoToBlobFilesNamedByContentAndComeBack) {
    const std::string inlineText(BoardStore::kBlobBytes - 1, 'a');
    const std::string longText(BoardStore::kBlobBytes, 'b');
    const json boards = {{{"id", "b"},
                          {"long", longText},
                          {"nodes",
                           {{{"id", "n"},
                             {"type", "note"},
                             {"data",
                              {{"short", inlineText},
                               {"long", longText},
                               {"twin", longText},
                               {"nested", {{"long", longText}}},
                               {"marker", "@blob:" + std::string(9000, 'c')}}}}}},
                          {"edges", {{{"source", "n"}, {"target", "n"}, {"data", {{"long", longText}}}}}}}};
    const fs::path blobs = folder() / "blobs";
    const json disk = BoardStore::externalizeForDisk(boards, blobs);
    const auto& data = disk[0]["nodes"][0]["data"];
    const std::string name = contentHash(longText);
    EXPECT_EQ(data["short"], inlineText);
    EXPECT_EQ(data["long"], "@blob:" + name);
    EXPECT_EQ(data["twin"], "@blob:" + name);
    EXPECT_EQ(data["nested"]["long"], longText);  // only top-level data values
    EXPECT_EQ(data["marker"], boards[0]["nodes"][0]["data"]["marker"]);
    EXPECT_EQ(disk[0]["edges"][0]["data"]["long"], longText);
    EXPECT_EQ(disk[0]["long"], longText);
    EXPECT_EQ(read(blobs / name), longText);
    EXPECT_EQ(BoardStore::resolveBlobs(disk, blobs), boards);

    // A file with the right name and other bytes is not this text.
    const std::string other(BoardStore::kBlobBytes, 'z');
    write(blobs / contentHash(other), "planted");
    const json planted = {{{"id", "b"}, {"nodes", {{{"id", "n"}, {"type", "note"}, {"data", {{"v", other}}}}}}}};
    EXPECT_EQ(BoardStore::externalizeForDisk(planted, blobs)[0]["nodes"][0]["data"]["v"], other);
    EXPECT_EQ(read(blobs / contentHash(other)), "planted");

    // A deleted blob leaves its marker (and says so); names outside the
    // writer's alphabet never reach a file.
    fs::remove(blobs / name);
    write(folder() / "secret", "do not read");
    json refs = {{{"id", "b"},
                  {"nodes",
                   {{{"id", "n"},
                     {"type", "note"},
                     {"data", {{"gone", "@blob:" + name}, {"escape", "@blob:../secret"}, {"dot", "@blob:ab.c"}}}}}}}};
    testing::internal::CaptureStderr();
    const json resolved = BoardStore::resolveBlobs(refs, blobs);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(resolved, refs);
    EXPECT_NE(log.find("tavik.native: MISSING BLOB " + name + " for data.gone — marker left in place"),
              std::string::npos);
    // The marker is saved as it is.
    EXPECT_EQ(BoardStore::externalizeForDisk(resolved, blobs), refs);
}

TEST(ContentHash, SixtyFourBitFnv1aWithoutLeadingZeros) {
    EXPECT_EQ(contentHash(""), "cbf29ce484222325");
    EXPECT_EQ(contentHash("a"), "af63dc4c8601ec8c");
    std::string shortName;
    for (int i = 0; shortName.empty(); ++i)
        if (auto h = contentHash(std::to_string(i)); h.size() < 16) shortName = h;
    EXPECT_NE(shortName.front(), '0');
}

TEST_F(BoardStoreTest, AnUnreadableDocumentIsSetAsideAndKept) {
    auto store = make();
    store->load();  // no document: nothing, silently
    EXPECT_TRUE(store->canvases().empty());
    EXPECT_FALSE(fs::exists(folder() / "canvases.json"));

    for (const std::string& garbage : {std::string("{\"id\": \"b\"}"), std::string("not json"), std::string("[1, 2]")}) {
        SCOPED_TRACE(garbage);
        write(folder() / "canvases.json", garbage);
        HealthLog::shared().clear("boards.document");
        store->load();
        EXPECT_TRUE(store->canvases().empty());
        EXPECT_FALSE(fs::exists(folder() / "canvases.json"));
        const auto aside = folder() / "canvases.json.unreadable-1800000000";
        EXPECT_EQ(read(aside), garbage);
        bool noted = false;
        for (const auto& e : HealthLog::shared().entries()) noted = noted || e.subsystem == "boards.document";
        EXPECT_TRUE(noted);
        fs::remove(aside);
    }
}

}  // namespace
}  // namespace tavik::test
