#pragma once
// A board: a named set of cards (`Node`) joined by wires (`Edge`). These are
// the typed values views draw; the board store keeps beside them the raw
// dictionaries read from the document, which are what is written back, so
// keys the typed model does not carry survive every round trip.
//
// A card's data is the document's own JSON object, so the board headers are
// the few that carry the full JSON type.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct Node {
    std::string id;
    std::string type;  // "anchor", "note", "video", "session", "profile", "client", "offer", "frame", "step", ...
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool selected = false;
    nlohmann::json data = nlohmann::json::object();

    bool operator==(const Node&) const = default;
};

struct Edge {
    std::string id;
    std::string source;
    std::string target;
    std::optional<std::string> sourceHandle;
    std::optional<std::string> targetHandle;
    std::optional<std::string> arcRisk;
    // Only "supports", "contradicts", "derived_from" or "example_of".
    std::optional<std::string> kind;
    bool machine = false;  // the wire's data has "assembledRun"

    bool touches(const std::string& node) const { return source == node || target == node; }
    bool operator==(const Edge&) const = default;
};

// One board, shared by the store and every view that shows it: a view that
// holds it sees each edit at once.
class Canvas {
public:
    Canvas(std::string id, std::string name, std::vector<Node> nodes, std::vector<Edge> edges)
        : id(std::move(id)), name(std::move(name)), nodes(std::move(nodes)), edges(std::move(edges)) {}

    const std::string id;
    std::string name;
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

}  // namespace tavik
