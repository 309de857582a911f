#include "core/board/scene/card_index.h"

namespace tavik {

void CardIndex::build(const std::vector<Node>& nodes, const std::set<std::string>& raisedIds) {
    byId_.clear();
    depth_.clear();
    const float n1 = static_cast<float>(nodes.size() + 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        byId_[node.id] = &node;
        depth_[node.id] = raisedIds.contains(node.id) ? 0.0f : 1.0f - static_cast<float>(i + 1) / n1;
    }
}

}  // namespace tavik
