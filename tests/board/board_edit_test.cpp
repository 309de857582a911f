// The board editing operations: each change lands in the typed and the raw
// form of a board loaded from a real document, nothing else moves, and the
// store is left dirty (but for a kind change on a wire that is not there).
#include "core/board/board_store.h"
#include "core/health/trail.h"
#include "core/platform/preferences.h"
#include "core/store/usage_counters.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/stable_hash.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>

namespace tavik {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kEditNow = 1'700'000'000.25;

// Two cards of one board differ in the keys the operations must only touch
// where present ("positionAbsolute", "style", "comp"); the wire list holds one
// wire the parser refuses (its target is a number); a second board's lists
// are of the odd shapes another version might leave.
json boardEditDocument() {
    return json::parse(R"([
      {"id": "b", "name": "Board", "extra": "kept",
       "nodes": [
         {"id": "plain", "type": "note", "position": {"x": 1, "y": 2}, "width": 10, "height": 20,
          "data": {"text": "hi", "createdAt": 5}},
         {"id": "abs", "type": "note", "position": {"x": 1, "y": 2}, "positionAbsolute": {"x": 3, "y": 4},
          "width": 10, "height": 20, "style": {"width": 10, "height": 20, "color": "red"},
          "data": {"comp": {"name": "Old"}}},
         {"id": "other", "type": "note", "position": {"x": 0, "y": 0}, "width": 10, "height": 20}
       ],
       "edges": [
         {"id": "e1", "source": "plain", "target": "abs", "data": {"kind": "supports", "createdAt": 1}},
         {"id": "e2", "source": "other", "target": "abs"},
         {"id": "e3", "source": "abs", "target": "plain", "data": {"note": "x"}},
         {"id": "bad", "source": "abs", "target": 5}
       ]},
      {"id": "odd", "name": "Odd", "nodes": [{"id": "x", "type": "note"}, 7], "edges": "junk"}
    ])");
}

class BoardEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        std::ofstream(folder / "canvases.json") << boardEditDocument().dump();
        BoardStore::Options options;
        options.folder = folder;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.defaults = &defaults;
        store = std::make_unique<BoardStore>(options);
        store->load();
        ASSERT_FALSE(store->dirty());
        ASSERT_NE(store->canvas("b"), nullptr);
    }

    json rawBoard(const std::string& id) const {
        for (const auto& b : store->rawRoot())
            if (b.value("id", json()) == id) return b;
        return nullptr;
    }
    Node typedNode(const std::string& id) const {
        for (const auto& n : store->canvas("b")->nodes)
            if (n.id == id) return n;
        ADD_FAILURE() << "no typed card " << id;
        return {};
    }
    std::vector<std::string> typedEdgeIds() const {
        std::vector<std::string> ids;
        for (const auto& e : store->canvas("b")->edges) ids.push_back(e.id);
        return ids;
    }

    test::TempHome home;
    fs::path folder = home.path() / "workspace";
    ManualClock clock{kEditNow};
    ManualDelayScheduler scheduler;
    Preferences defaults{"tavik.board.edit.test"};
    std::unique_ptr<BoardStore> store;
};

struct BoardEditCase {
    const char* name;
    std::function<void(BoardStore&)> op;
    const char* card;                          // the card whose two forms are compared
    std::function<void(json& raw)> rawChange;  // applied to the card's raw dictionary before the op
    std::function<void(Node& typed)> typedChange;
};

}  // namespace

TEST_F(BoardEditTest, EachCardOperationChangesBothFormsAndNothingElse) {
    const std::vector<BoardEditCase> cases = {
        {"move a card without positionAbsolute: position only",
         [](BoardStore& s) { s.setNodePosition("b", "plain", 30, 40); }, "plain",
         [](json& r) {
             r["position"] = {{"x", 30.0}, {"y", 40.0}};
         },
         [](Node& n) { n.x = 30, n.y = 40; }},
        {"move a card with positionAbsolute: both move", [](BoardStore& s) { s.setNodePosition("b", "abs", 30, 40); },
         "abs",
         [](json& r) {
             r["position"] = r["positionAbsolute"] = {{"x", 30.0}, {"y", 40.0}};
         },
         [](Node& n) { n.x = 30, n.y = 40; }},
        {"move a card without position creates it", [](BoardStore& s) { s.setNodePosition("b", "other", 7, 8); },
         "other",
         [](json& r) {
             r["position"] = {{"x", 7.0}, {"y", 8.0}};
         },
         [](Node& n) { n.x = 7, n.y = 8; }},
        {"resize: no style made, no time stamped", [](BoardStore& s) { s.setNodeSize("b", "plain", 300, 200); },
         "plain", [](json& r) { r["width"] = 300.0, r["height"] = 200.0; }, [](Node& n) { n.w = 300, n.h = 200; }},
        {"resize a styled card: style follows, its other keys stay",
         [](BoardStore& s) { s.setNodeSize("b", "abs", 300, 200); }, "abs",
         [](json& r) {
             r["width"] = r["style"]["width"] = 300.0;
             r["height"] = r["style"]["height"] = 200.0;
         },
         [](Node& n) { n.w = 300, n.h = 200; }},
        {"data value: set and stamped in both forms alike",
         [](BoardStore& s) {
             s.setNodeDataValue("b", "plain", "text", json{{"rich", true}});
         },
         "plain",
         [](json& r) {
             r["data"]["text"] = {{"rich", true}}, r["data"]["updatedAt"] = kEditNow;
         },
         [](Node& n) {
             n.data["text"] = {{"rich", true}}, n.data["updatedAt"] = kEditNow;
         }},
        {"data value on a card without data creates it",
         [](BoardStore& s) { s.setNodeDataValue("b", "other", "k", 1); }, "other",
         [](json& r) {
             r["data"] = {{"k", 1}, {"updatedAt", kEditNow}};
         },
         [](Node& n) {
             n.data = {{"k", 1}, {"updatedAt", kEditNow}};
         }},
        {"remove a data value: no stamp", [](BoardStore& s) { s.removeNodeDataValue("b", "plain", "text"); }, "plain",
         [](json& r) { r["data"].erase("text"); }, [](Node& n) { n.data.erase("text"); }},
        {"competitor field on a card without a form: made, no stamp",
         [](BoardStore& s) { s.setNodeCompValue("b", "plain", "name", "Acme"); }, "plain",
         [](json& r) {
             r["data"]["comp"] = {{"name", "Acme"}};
         },
         [](Node& n) {
             n.data["comp"] = {{"name", "Acme"}};
         }},
        {"competitor field joins the fields already there",
         [](BoardStore& s) { s.setNodeCompValue("b", "abs", "url", "a.com"); }, "abs",
         [](json& r) { r["data"]["comp"]["url"] = "a.com"; }, [](Node& n) { n.data["comp"]["url"] = "a.com"; }},
        {"a card that is not there: nothing changes",
         [](BoardStore& s) {
             s.setNodePosition("b", "ghost", 1, 1);
             s.setNodeSize("b", "ghost", 1, 1);
             s.setNodeDataValue("b", "ghost", "k", 1);
             s.removeNodeDataValue("b", "ghost", "text");
             s.setNodeCompValue("b", "ghost", "f", "v");
         },
         "plain", [](json&) {}, [](Node&) {}},
        {"a board that is not there: nothing changes",
         [](BoardStore& s) {
             s.setNodePosition("nope", "plain", 1, 1);
             s.setNodeDataValue("nope", "plain", "k", 1);
             s.removeNodeDataValue("nope", "plain", "text");
         },
         "plain", [](json&) {}, [](Node&) {}},
    };
    const json document = store->rawRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh store from the same document for every case
        json expectedRaw = *store->rawNodeDict("b", c.card);
        Node expectedTyped = typedNode(c.card);
        c.rawChange(expectedRaw);
        c.typedChange(expectedTyped);

        c.op(*store);

        EXPECT_EQ(*store->rawNodeDict("b", c.card), expectedRaw);
        EXPECT_EQ(typedNode(c.card), expectedTyped);
        // Every other card, wire, board and board key is as it was.
        json rest = store->rawRoot(), restBefore = document;
        for (json* d : {&rest, &restBefore})
            for (auto& card : (*d)[0]["nodes"])
                if (card["id"] == c.card) card = nullptr;
        EXPECT_EQ(rest, restBefore);
        EXPECT_TRUE(store->dirty());
    }
}

TEST_F(BoardEditTest, AddCanvasSeedsTheAnchorAndCountsTheBoard) {
    const auto made = UsageCounters::shared().count("boards.created");
    const std::string id = store->addCanvas("Brain", std::nullopt, true);
    EXPECT_EQ(UsageCounters::shared().count("boards.created"), made + 1);
    ASSERT_FALSE(Trail::shared().items().empty());
    EXPECT_TRUE(Trail::shared().items().back().ends_with(" made a board"));
    EXPECT_TRUE(store->dirty());

    ASSERT_EQ(store->canvases().back()->id, id);
    EXPECT_EQ(store->rawRoot().back(), json::parse(R"({"id": ")" + id + R"(", "name": "Brain", "edges": [],
        "nodes": [{"id": "anchor", "type": "anchor", "position": {"x": 420.0, "y": 300.0},
                   "width": 940.0, "height": 688.0, "data": {"summary": null}}]})"));
    const auto& brain = *store->canvas(id);
    EXPECT_EQ(brain.name, "Brain");
    EXPECT_TRUE(brain.edges.empty());
    ASSERT_EQ(brain.nodes.size(), 1u);
    const Node& anchor = brain.nodes[0];
    EXPECT_EQ(anchor.id, "anchor");
    EXPECT_EQ(anchor.type, "anchor");
    EXPECT_EQ(std::pair(anchor.x, anchor.y), std::pair(420.0, 300.0));
    EXPECT_EQ(std::pair(anchor.w, anchor.h), std::pair(1040.0, 740.0));  // the anchor's floor; the raw keeps 940×688
    EXPECT_FALSE(anchor.data.contains("createdAt"));

    // A given id is used as it is, even a taken one: the first board keeps answering to it.
    EXPECT_EQ(store->addCanvas("Again", std::string("b"), false), "b");
    EXPECT_EQ(store->canvas("b"), store->canvases()[0]);
    EXPECT_EQ(store->canvases().back()->name, "Again");
    EXPECT_TRUE(store->canvases().back()->nodes.empty());
    EXPECT_EQ(store->rawRoot().back(),
              json({{"id", "b"}, {"name", "Again"}, {"nodes", json::array()}, {"edges", json::array()}}));
    store->renameCanvas("b", "Renamed");
    EXPECT_EQ(store->canvas("b")->name, "Renamed");
    EXPECT_EQ(rawBoard("b")["name"], "Renamed");
    EXPECT_EQ(rawBoard("b")["extra"], "kept");
    EXPECT_EQ(store->canvases().back()->name, "Again");
}

TEST_F(BoardEditTest, NewCanvasIdIsTimeInBase36AndThreeRandomDigits) {
    const std::regex form("c[0-9a-z]+[0-9a-z]{3}");
    const std::string stamp = base36(static_cast<std::uint64_t>(kEditNow * 1000));
    std::set<std::string> tails;
    for (int i = 0; i < 200; ++i) {
        const std::string id = BoardStore::newCanvasId(clock);
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        EXPECT_EQ(id.size(), 12u);
        EXPECT_EQ(id.substr(1, stamp.size()), stamp);
        tails.insert(id.substr(9));
    }
    EXPECT_GT(tails.size(), 150u);  // drawn, not fixed
    // A clock before 1970 or not a number still gives the id's form.
    for (double odd : {0.0, -5.0, std::nan("")}) {
        ManualClock early(odd);
        EXPECT_TRUE(std::regex_match(BoardStore::newCanvasId(early), std::regex("c0[0-9a-z]{3}")));
    }
}

TEST_F(BoardEditTest, AddNodeAndEdgeStampCreationOnlyWhenMissing) {
    Node fresh{.id = "n1", .type = "note", .w = 340, .h = 200, .data = {{"text", "a"}}};
    store->addNode("b", {{"id", "n1"}, {"type", "note"}, {"data", {{"text", "a"}}}}, fresh);
    Node kept{.id = "n2", .type = "note", .data = {{"createdAt", 12.5}}};
    store->addNode("b", {{"id", "n2"}, {"type", "note"}, {"data", {{"createdAt", 12.5}}}}, kept);
    store->addEdge("b", {{"id", "w1"}, {"source", "n1"}, {"target", "n2"}},
                   Edge{.id = "w1", .source = "n1", .target = "n2"});

    EXPECT_EQ(store->rawNodeDict("b", "n1")->at("data"), json({{"text", "a"}, {"createdAt", kEditNow}}));
    EXPECT_EQ(typedNode("n1").data, json({{"text", "a"}, {"createdAt", kEditNow}}));
    EXPECT_EQ(store->rawNodeDict("b", "n2")->at("data"), json({{"createdAt", 12.5}}));
    EXPECT_EQ(typedNode("n2").data, json({{"createdAt", 12.5}}));
    EXPECT_EQ(*store->rawEdgeDict("b", "w1"),
              json({{"id", "w1"}, {"source", "n1"}, {"target", "n2"}, {"data", {{"createdAt", kEditNow}}}}));
    EXPECT_EQ(store->canvas("b")->edges.back().id, "w1");

    // Lists of odd shapes: an odd element stays, a list that is not one becomes one.
    store->addNode("odd", {{"id", "y"}, {"type", "note"}}, Node{.id = "y", .type = "note"});
    store->addEdge("odd", {{"id", "w"}, {"source", "x"}, {"target", "y"}},
                   Edge{.id = "w", .source = "x", .target = "y"});
    const json odd = rawBoard("odd");
    ASSERT_EQ(odd["nodes"].size(), 3u);
    EXPECT_EQ(odd["nodes"][1], 7);
    EXPECT_EQ(odd["nodes"][2]["id"], "y");
    ASSERT_TRUE(odd["edges"].is_array());
    EXPECT_EQ(odd["edges"].size(), 1u);
}

TEST_F(BoardEditTest, AddingToABoardThatIsNotThereOrAValueThatIsNotADictionaryOnlySaves) {
    const json before = store->rawRoot();
    store->addNode("nope", {{"id", "n"}, {"type", "note"}}, Node{.id = "n", .type = "note"});
    store->addEdge("nope", {{"source", "a"}, {"target", "b"}}, Edge{.id = "a->b", .source = "a", .target = "b"});
    store->renameCanvas("nope", "x");
    // A card or wire that is not a dictionary could never be read back: not added to either form.
    store->addNode("b", json::array({1}), Node{.id = "arr", .type = "note"});
    store->addEdge("b", "text", Edge{.id = "t", .source = "plain", .target = "abs"});
    EXPECT_EQ(store->rawRoot(), before);
    EXPECT_EQ(store->canvas("b")->nodes.size(), 3u);
    EXPECT_EQ(typedEdgeIds(), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_TRUE(store->dirty());
}

TEST_F(BoardEditTest, RemoveNodeTakesItsWiresAndUndoRestoresThem) {
    const json card = *store->rawNodeDict("b", "abs");
    const Node typed = typedNode("abs");
    std::vector<json> wires;
    for (const char* id : {"e1", "e2", "e3"}) wires.push_back(*store->rawEdgeDict("b", id));

    EXPECT_EQ(store->removeNode("b", "abs"), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_FALSE(store->rawNodeDict("b", "abs"));
    EXPECT_EQ(rawBoard("b")["edges"], json::array());  // the refused wire from "abs" goes too
    EXPECT_TRUE(typedEdgeIds().empty());
    EXPECT_EQ(store->canvas("b")->nodes.size(), 2u);
    EXPECT_TRUE(store->dirty());

    // The canvas view's undo: the raw dictionaries go back unchanged, with their creation times.
    store->addNode("b", card, typed);
    for (std::size_t i = 0; i < wires.size(); ++i) store->addEdge("b", wires[i], *BoardStore::parseEdge(wires[i]));
    json stamped = card;  // it had no creation time: it gets one now
    stamped["data"]["createdAt"] = kEditNow;
    EXPECT_EQ(*store->rawNodeDict("b", "abs"), stamped);
    EXPECT_EQ(typedNode("abs").data, stamped["data"]);
    EXPECT_EQ(*store->rawEdgeDict("b", "e1"), wires[0]);  // its "createdAt" 1 kept
    EXPECT_EQ(store->rawEdgeDict("b", "e2")->at("data"), json({{"createdAt", kEditNow}}));
    EXPECT_EQ(typedEdgeIds(), (std::vector<std::string>{"e1", "e2", "e3"}));

    store->removeEdge("b", "e2");
    EXPECT_FALSE(store->rawEdgeDict("b", "e2"));
    EXPECT_EQ(typedEdgeIds(), (std::vector<std::string>{"e1", "e3"}));
    EXPECT_TRUE(store->removeNode("nope", "abs").empty());
}

TEST_F(BoardEditTest, EdgeKindKeepsOnlyTheFourKinds) {
    struct KindCase {
        const char* edge;
        std::optional<std::string> kind;
        std::optional<std::string> typed;
        json rawData;
    };
    const std::vector<KindCase> cases = {
        {"e1", "contradicts", "contradicts", {{"kind", "contradicts"}, {"createdAt", 1}}},
        {"e1", "bogus", std::nullopt, {{"createdAt", 1}}},
        {"e1", std::nullopt, std::nullopt, {{"createdAt", 1}}},
        {"e2", "example_of", "example_of", {{"kind", "example_of"}}},
        {"e3", std::nullopt, std::nullopt, {{"note", "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edge) + " " + c.kind.value_or("(none)"));
        SetUp();
        store->setEdgeKind("b", c.edge, c.kind);
        EXPECT_EQ(store->rawEdgeDict("b", c.edge)->at("data"), c.rawData);
        for (const auto& e : store->canvas("b")->edges)
            if (e.id == c.edge) EXPECT_EQ(e.kind, c.typed);
        EXPECT_TRUE(store->dirty());
    }

    SetUp();
    const json before = store->rawRoot();
    store->setEdgeKind("b", "ghost", "supports");
    store->setEdgeKind("nope", "e1", "supports");
    store->setEdgeKind("b", "bad", "supports");  // raw only: the typed board has no such wire
    EXPECT_EQ(store->rawRoot(), before);
    EXPECT_FALSE(store->dirty());
}

}  // namespace tavik
