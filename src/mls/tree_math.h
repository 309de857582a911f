#pragma once

#include <cstdint>
#include <vector>

// Array-based left-balanced binary trees (RFC 9420 appendix C). Ratchet trees
// always have a power-of-two number of leaves; leaf i sits at node 2i.
namespace tavik::mls::tree_math {

std::uint32_t nodeWidth(std::uint32_t leafCount);
std::uint32_t level(std::uint32_t node);
std::uint32_t root(std::uint32_t leafCount);
bool isLeaf(std::uint32_t node);
inline std::uint32_t leafToNode(std::uint32_t leaf) { return leaf * 2; }
inline std::uint32_t nodeToLeaf(std::uint32_t node) { return node / 2; }

// Children of a parent node; callers check isLeaf first.
std::uint32_t left(std::uint32_t node);
std::uint32_t right(std::uint32_t node);
// The root has no parent and no sibling; callers check first.
std::uint32_t parent(std::uint32_t node, std::uint32_t leafCount);
std::uint32_t sibling(std::uint32_t node, std::uint32_t leafCount);

// Parents from the node's parent up to and including the root.
std::vector<std::uint32_t> directPath(std::uint32_t node, std::uint32_t leafCount);
// The sibling of the node and of each direct-path node below the root.
std::vector<std::uint32_t> copath(std::uint32_t node, std::uint32_t leafCount);
bool inSubtree(std::uint32_t node, std::uint32_t ancestor);
// Lowest node whose subtree holds both nodes.
std::uint32_t commonAncestor(std::uint32_t a, std::uint32_t b);

}  // namespace tavik::mls::tree_math
