#include "mls/tree_math.h"

#include <bit>

#include "mls/mls_error.h"

namespace tavik::mls::tree_math {

std::uint32_t nodeWidth(std::uint32_t leafCount) { return leafCount == 0 ? 0 : 2 * (leafCount - 1) + 1; }

std::uint32_t level(std::uint32_t node) { return static_cast<std::uint32_t>(std::countr_one(node)); }

std::uint32_t root(std::uint32_t leafCount) {
    std::uint32_t width = nodeWidth(leafCount);
    if (width == 0) throw MlsError(MlsFault::Invalid, "an empty tree has no root");
    return (std::uint32_t(1) << (std::bit_width(width) - 1)) - 1;
}

bool isLeaf(std::uint32_t node) { return (node & 1) == 0; }

std::uint32_t left(std::uint32_t node) {
    std::uint32_t k = level(node);
    return node ^ (std::uint32_t(1) << (k - 1));
}

std::uint32_t right(std::uint32_t node) {
    std::uint32_t k = level(node);
    return node ^ (std::uint32_t(3) << (k - 1));
}

std::uint32_t parent(std::uint32_t node, std::uint32_t leafCount) {
    if (node == root(leafCount)) throw MlsError(MlsFault::Invalid, "the root has no parent");
    std::uint32_t k = level(node);
    std::uint32_t b = (node >> (k + 1)) & 1;
    return (node | (std::uint32_t(1) << k)) ^ (b << (k + 1));
}

std::uint32_t sibling(std::uint32_t node, std::uint32_t leafCount) {
    std::uint32_t p = parent(node, leafCount);
    return node < p ? right(p) : left(p);
}

std::vector<std::uint32_t> directPath(std::uint32_t node, std::uint32_t leafCount) {
    std::vector<std::uint32_t> path;
    std::uint32_t r = root(leafCount);
    while (node != r) {
        node = parent(node, leafCount);
        path.push_back(node);
    }
    return path;
}

std::vector<std::uint32_t> copath(std::uint32_t node, std::uint32_t leafCount) {
    std::vector<std::uint32_t> out;
    std::uint32_t r = root(leafCount);
    while (node != r) {
        out.push_back(sibling(node, leafCount));
        node = parent(node, leafCount);
    }
    return out;
}

bool inSubtree(std::uint32_t node, std::uint32_t ancestor) {
    std::uint32_t k = level(ancestor);
    std::uint32_t span = (std::uint32_t(1) << k) - 1;
    return node + span >= ancestor && node <= ancestor + span;
}

std::uint32_t commonAncestor(std::uint32_t a, std::uint32_t b) {
    // Climb from a through its (unbounded) ancestors until b is covered; the
    // full-tree parent step never needs the leaf count here.
    std::uint32_t node = a;
    while (!inSubtree(b, node)) {
        std::uint32_t k = level(node);
        std::uint32_t bit = (node >> (k + 1)) & 1;
        node = (node | (std::uint32_t(1) << k)) ^ (bit << (k + 1));
    }
    return node;
}

}  // namespace tavik::mls::tree_math
