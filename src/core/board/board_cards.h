#pragma once
// The walk every whole-document pass of the board store makes: each card of
// each board whose "data" is an object, skipping whatever is not shaped so.
#include <nlohmann/json.hpp>

namespace tavik {

// Calls `visit(card, data)` for every card object with a data object.
template <typename Boards, typename Visit>
void forEachCardData(Boards& boards, Visit&& visit) {
    if (!boards.is_array()) return;
    for (auto& board : boards) {
        if (!board.is_object()) continue;
        auto nodes = board.find("nodes");
        if (nodes == board.end() || !nodes->is_array()) continue;
        for (auto& card : *nodes) {
            if (!card.is_object()) continue;
            auto data = card.find("data");
            if (data != card.end() && data->is_object()) visit(card, *data);
        }
    }
}

}  // namespace tavik
