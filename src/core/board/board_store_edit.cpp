#include "core/board/board_store.h"

#include "core/health/trail.h"
#include "core/platform/system_log.h"
#include "core/store/usage_counters.h"
#include "core/util/clock.h"
#include "core/util/stable_hash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace tavik {
using nlohmann::json;

namespace {

constexpr std::array<const char*, 4> kBoardEdgeKinds = {"supports", "contradicts", "derived_from", "example_of"};

bool boardEdgeKindKnown(const std::string& kind) {
    return std::any_of(kBoardEdgeKinds.begin(), kBoardEdgeKinds.end(), [&](const char* k) { return kind == k; });
}

// Whether a raw dictionary's `key` holds exactly the text `value`.
bool boardRawTextIs(const json& dict, const char* key, const std::string& value) {
    if (!dict.is_object()) return false;
    auto it = dict.find(key);
    return it != dict.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// The first raw dictionary of a card or wire list whose "id" is that text.
json* boardRawItem(json& list, const std::string& id) {
    for (auto& item : list)
        if (boardRawTextIs(item, "id", id)) return &item;
    return nullptr;
}

// `dict[key]` as an object: made empty when absent or of another type.
json& boardObjectMember(json& dict, const char* key) {
    json& value = dict[key];
    if (!value.is_object()) value = json::object();
    return value;
}

// Gives a new card or wire its data "createdAt" unless it has one, and
// answers it; none for a value that is not a dictionary, which could never be
// read back and is therefore not added.
const json* boardStampCreation(json& raw, double now, const char* what) {
    if (!raw.is_object()) {
        systemLog(std::string("tavik.native: ignored a new ") + what + " that is not an object");
        return nullptr;
    }
    json& data = boardObjectMember(raw, "data");
    if (!data.contains("createdAt")) data["createdAt"] = now;
    return &data["createdAt"];
}

Node* boardTypedNode(Canvas& board, const std::string& id) {
    for (auto& n : board.nodes)
        if (n.id == id) return &n;
    return nullptr;
}

}  // namespace

std::shared_ptr<Canvas> BoardStore::canvas(const std::string& id) const {
    for (const auto& c : canvases_)
        if (c->id == id) return c;
    return nullptr;
}

std::string BoardStore::addCanvas(const std::string& name, const std::optional<std::string>& id, bool seedBrain) {
    UsageCounters::shared().bump("boards.created", 1);
    Trail::shared().mark("made a board");
    const std::string boardId = id ? *id : newCanvasId(clock());

    json rawNodes = json::array();
    std::vector<Node> nodes;
    if (seedBrain) {
        json anchor = {
            {"id", "anchor"}, {"type", "anchor"}, {"position", {{"x", 420.0}, {"y", 300.0}}},
            {"width", 940.0}, {"height", 688.0},  {"data", {{"summary", nullptr}}},
        };
        if (auto typed = parseNode(anchor)) nodes.push_back(std::move(*typed));
        rawNodes.push_back(std::move(anchor));
    }
    rawRoot_.push_back(json{{"id", boardId}, {"name", name}, {"nodes", std::move(rawNodes)}, {"edges", json::array()}});
    canvases_.push_back(std::make_shared<Canvas>(boardId, name, std::move(nodes), std::vector<Edge>{}));
    markDirty();
    return boardId;
}

void BoardStore::renameCanvas(const std::string& id, const std::string& name) {
    if (auto board = canvas(id)) board->name = name;
    if (auto index = rawCanvasIndex(id)) rawRoot_[*index]["name"] = name;
    markDirty();
}

void BoardStore::addNode(const std::string& canvasId, json raw, Node typed) {
    if (const json* created = boardStampCreation(raw, clock().now(), "card")) {
        if (!typed.data.is_object()) typed.data = json::object();
        typed.data["createdAt"] = *created;
        if (auto board = canvas(canvasId)) board->nodes.push_back(std::move(typed));
        withRawNodes(canvasId, [&](json& nodes) { nodes.push_back(std::move(raw)); });
    }
    markDirty();
}

void BoardStore::addEdge(const std::string& canvasId, json raw, Edge typed) {
    if (boardStampCreation(raw, clock().now(), "wire")) {
        if (auto board = canvas(canvasId)) board->edges.push_back(std::move(typed));
        withRawEdges(canvasId, [&](json& edges) { edges.push_back(std::move(raw)); });
    }
    markDirty();
}

std::vector<std::string> BoardStore::removeNode(const std::string& canvasId, const std::string& nodeId) {
    std::vector<std::string> removedWires;
    if (auto board = canvas(canvasId)) {
        std::erase_if(board->nodes, [&](const Node& n) { return n.id == nodeId; });
        for (const auto& e : board->edges)
            if (e.touches(nodeId)) removedWires.push_back(e.id);
        std::erase_if(board->edges, [&](const Edge& e) { return e.touches(nodeId); });
    }
    withRawNodes(canvasId, [&](json& nodes) {
        json kept = json::array();
        for (auto& n : nodes)
            if (!boardRawTextIs(n, "id", nodeId)) kept.push_back(std::move(n));
        nodes = std::move(kept);
    });
    withRawEdges(canvasId, [&](json& edges) {
        json kept = json::array();
        for (auto& e : edges)
            if (!boardRawTextIs(e, "source", nodeId) && !boardRawTextIs(e, "target", nodeId))
                kept.push_back(std::move(e));
        edges = std::move(kept);
    });
    markDirty();
    return removedWires;
}

void BoardStore::removeEdge(const std::string& canvasId, const std::string& edgeId) {
    if (auto board = canvas(canvasId)) std::erase_if(board->edges, [&](const Edge& e) { return e.id == edgeId; });
    withRawEdges(canvasId, [&](json& edges) {
        json kept = json::array();
        for (auto& e : edges)
            if (!boardRawTextIs(e, "id", edgeId)) kept.push_back(std::move(e));
        edges = std::move(kept);
    });
    markDirty();
}

void BoardStore::setNodePosition(const std::string& canvasId, const std::string& nodeId, double x, double y) {
    if (auto board = canvas(canvasId))
        if (Node* n = boardTypedNode(*board, nodeId)) {
            n->x = x;
            n->y = y;
        }
    withRawNodes(canvasId, [&](json& nodes) {
        json* card = boardRawItem(nodes, nodeId);
        if (!card) return;
        json& position = boardObjectMember(*card, "position");
        position["x"] = x;
        position["y"] = y;
        // The parser reads "positionAbsolute" first, so it must move too; it is never created.
        if (auto it = card->find("positionAbsolute"); it != card->end() && it->is_object()) {
            (*it)["x"] = x;
            (*it)["y"] = y;
        }
    });
    markDirty();
}

void BoardStore::setNodeSize(const std::string& canvasId, const std::string& nodeId, double w, double h) {
    if (auto board = canvas(canvasId))
        if (Node* n = boardTypedNode(*board, nodeId)) {
            n->w = w;
            n->h = h;
        }
    withRawNodes(canvasId, [&](json& nodes) {
        json* card = boardRawItem(nodes, nodeId);
        if (!card) return;
        (*card)["width"] = w;
        (*card)["height"] = h;
        if (auto it = card->find("style"); it != card->end() && it->is_object()) {
            (*it)["width"] = w;
            (*it)["height"] = h;
        }
    });
    markDirty();
}

void BoardStore::setNodeDataValue(const std::string& canvasId, const std::string& nodeId, const std::string& key,
                                  const json& value) {
    const double now = clock().now();
    if (auto board = canvas(canvasId))
        if (Node* n = boardTypedNode(*board, nodeId)) {
            if (!n->data.is_object()) n->data = json::object();
            n->data[key] = value;
            n->data["updatedAt"] = now;
        }
    withRawNodes(canvasId, [&](json& nodes) {
        json* card = boardRawItem(nodes, nodeId);
        if (!card) return;
        json& data = boardObjectMember(*card, "data");
        data[key] = value;
        data["updatedAt"] = now;
    });
    markDirty();
}

void BoardStore::removeNodeDataValue(const std::string& canvasId, const std::string& nodeId, const std::string& key) {
    if (auto board = canvas(canvasId))
        if (Node* n = boardTypedNode(*board, nodeId); n && n->data.is_object()) n->data.erase(key);
    withRawNodes(canvasId, [&](json& nodes) {
        json* card = boardRawItem(nodes, nodeId);
        if (!card) return;
        boardObjectMember(*card, "data").erase(key);
    });
    markDirty();
}

void BoardStore::setNodeCompValue(const std::string& canvasId, const std::string& nodeId, const std::string& field,
                                  const std::string& value) {
    if (auto board = canvas(canvasId))
        if (Node* n = boardTypedNode(*board, nodeId)) {
            if (!n->data.is_object()) n->data = json::object();
            boardObjectMember(n->data, "comp")[field] = value;
        }
    withRawNodes(canvasId, [&](json& nodes) {
        json* card = boardRawItem(nodes, nodeId);
        if (!card) return;
        boardObjectMember(boardObjectMember(*card, "data"), "comp")[field] = value;
    });
    markDirty();
}

void BoardStore::setEdgeKind(const std::string& canvasId, const std::string& edgeId,
                             const std::optional<std::string>& kind) {
    auto board = canvas(canvasId);
    if (!board) return;
    auto wire = std::find_if(board->edges.begin(), board->edges.end(), [&](const Edge& e) { return e.id == edgeId; });
    if (wire == board->edges.end()) return;
    const std::optional<std::string> known = kind && boardEdgeKindKnown(*kind) ? kind : std::nullopt;
    wire->kind = known;
    withRawEdges(canvasId, [&](json& edges) {
        json* raw = boardRawItem(edges, edgeId);
        if (!raw) return;
        json& data = boardObjectMember(*raw, "data");
        if (known)
            data["kind"] = *known;
        else
            data.erase("kind");
    });
    markDirty();
}

std::optional<json> BoardStore::rawNodeDict(const std::string& canvasId, const std::string& nodeId) const {
    auto index = rawCanvasIndex(canvasId);
    if (!index) return std::nullopt;
    const json& board = rawRoot_[*index];
    auto nodes = board.find("nodes");
    if (nodes == board.end() || !nodes->is_array()) return std::nullopt;
    for (const auto& n : *nodes)
        if (boardRawTextIs(n, "id", nodeId)) return n;
    return std::nullopt;
}

std::optional<json> BoardStore::rawEdgeDict(const std::string& canvasId, const std::string& edgeId) const {
    auto index = rawCanvasIndex(canvasId);
    if (!index) return std::nullopt;
    const json& board = rawRoot_[*index];
    auto edges = board.find("edges");
    if (edges == board.end() || !edges->is_array()) return std::nullopt;
    for (const auto& e : *edges)
        if (boardRawTextIs(e, "id", edgeId)) return e;
    return std::nullopt;
}

std::string BoardStore::newCanvasId(const Clock& clock) {
    // Milliseconds outside 0..2^63 (a clock far off, or not a number) are held at the nearest end.
    const double ms = std::floor(clock.now() * 1000.0);
    std::uint64_t whole = 0;
    if (ms >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        whole = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    else if (ms > 0)
        whole = static_cast<std::uint64_t>(ms);
    static thread_local std::random_device source;
    std::uniform_int_distribution<std::uint64_t> draw(0, 36 * 36 * 36 - 1);
    std::string tail = base36(draw(source));
    tail.insert(0, 3 - tail.size(), '0');
    return "c" + base36(whole) + tail;
}

std::optional<std::size_t> BoardStore::rawCanvasIndex(const std::string& id) const {
    if (!rawRoot_.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < rawRoot_.size(); ++i)
        if (boardRawTextIs(rawRoot_[i], "id", id)) return i;
    return std::nullopt;
}

// A list that is not an array is replaced by an empty one, as the document
// this store writes never holds one; an array is kept whole, elements that
// are not dictionaries included, so one odd element never costs its siblings.
void BoardStore::withRawNodes(const std::string& canvasId, const std::function<void(json& nodes)>& change) {
    auto index = rawCanvasIndex(canvasId);
    if (!index) return;
    json& list = rawRoot_[*index]["nodes"];
    if (!list.is_array()) list = json::array();
    change(list);
}

void BoardStore::withRawEdges(const std::string& canvasId, const std::function<void(json& edges)>& change) {
    auto index = rawCanvasIndex(canvasId);
    if (!index) return;
    json& list = rawRoot_[*index]["edges"];
    if (!list.is_array()) list = json::array();
    change(list);
}

}  // namespace tavik
