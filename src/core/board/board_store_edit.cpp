#include "core/board/board_store.h"

namespace tavik {

// Placeholder until the editing operations land.
std::shared_ptr<Canvas> BoardStore::canvas(const std::string& id) const {
    for (const auto& c : canvases_)
        if (c->id == id) return c;
    return nullptr;
}
std::string BoardStore::addCanvas(const std::string&, const std::optional<std::string>& id, bool) {
    return id.value_or("");
}
void BoardStore::renameCanvas(const std::string&, const std::string&) {}
void BoardStore::addNode(const std::string&, nlohmann::json, Node) {}
void BoardStore::addEdge(const std::string&, nlohmann::json, Edge) {}
std::vector<std::string> BoardStore::removeNode(const std::string&, const std::string&) { return {}; }
void BoardStore::removeEdge(const std::string&, const std::string&) {}
void BoardStore::setNodePosition(const std::string&, const std::string&, double, double) {}
void BoardStore::setNodeSize(const std::string&, const std::string&, double, double) {}
void BoardStore::setNodeDataValue(const std::string&, const std::string&, const std::string&, const nlohmann::json&) {}
void BoardStore::removeNodeDataValue(const std::string&, const std::string&, const std::string&) {}
void BoardStore::setNodeCompValue(const std::string&, const std::string&, const std::string&, const std::string&) {}
void BoardStore::setEdgeKind(const std::string&, const std::string&, const std::optional<std::string>&) {}
std::optional<nlohmann::json> BoardStore::rawNodeDict(const std::string&, const std::string&) const {
    return std::nullopt;
}
std::optional<nlohmann::json> BoardStore::rawEdgeDict(const std::string&, const std::string&) const {
    return std::nullopt;
}
std::string BoardStore::newCanvasId(const Clock&) { return "c"; }
std::optional<std::size_t> BoardStore::rawCanvasIndex(const std::string&) const { return std::nullopt; }
void BoardStore::withRawNodes(const std::string&, const std::function<void(nlohmann::json&)>&) {}
void BoardStore::withRawEdges(const std::string&, const std::function<void(nlohmann::json&)>&) {}

}  // namespace tavik
