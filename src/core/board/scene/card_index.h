#pragma once
// The cards of a board by id, with the depth each is drawn at. The content
// rebuild, the rims and the connect effect all place a card by the same
// rule, so they agree on which card is in front.
#include "core/board/board_model.h"
#include "core/board/wire_look.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavik {

// The sides a wire runs between: the handles it was drawn with when it names
// both, else the pair of sides its cards face each other on. The views point
// into the wire or at constant names.
inline std::pair<std::string_view, std::string_view> wireSides(const Edge& edge, const Node& source,
                                                               const Node& target) {
    if (edge.sourceHandle && edge.targetHandle) return {*edge.sourceHandle, *edge.targetHandle};
    return sidesFor(source, target);
}

class CardIndex {
public:
    // Depth of the card at position i of n: 1 − (i + 1) / (n + 1), in float;
    // a raised card 0. When ids repeat the later card wins. Reuses the maps'
    // storage from the previous build.
    void build(const std::vector<Node>& nodes, const std::set<std::string>& raisedIds);

    const Node* find(const std::string& id) const {
        const auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }
    bool contains(const std::string& id) const { return byId_.contains(id); }
    // 1 (the back) for an id that is not on the board.
    float depth(const std::string& id) const {
        const auto it = depth_.find(id);
        return it == depth_.end() ? 1.0f : it->second;
    }

private:
    std::unordered_map<std::string, const Node*> byId_;
    std::unordered_map<std::string, float> depth_;
};

}  // namespace tavik
