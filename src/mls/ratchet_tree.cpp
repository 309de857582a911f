#include "mls/ratchet_tree.h"

#include <algorithm>
#include <string>

#include "mls/tree_math.h"

namespace tavik::mls {

void ParentNode::encode(TlsWriter& w) const {
    w.opaque(encryptionKey);
    w.opaque(parentHash);
    w.list(unmergedLeaves, [](TlsWriter& v, std::uint32_t leaf) { v.u32(leaf); });
}

ParentNode ParentNode::decode(TlsReader& r) {
    ParentNode p;
    p.encryptionKey = r.opaque();
    p.parentHash = r.opaque();
    p.unmergedLeaves = r.list<std::uint32_t>([](TlsReader& v) { return v.u32(); });
    return p;
}

const Bytes& Node::encryptionKey() const {
    if (const auto* leaf = std::get_if<LeafNode>(&value)) return leaf->encryptionKey;
    return std::get<ParentNode>(value).encryptionKey;
}

void Node::encode(TlsWriter& w) const {
    if (const auto* leaf = std::get_if<LeafNode>(&value)) {
        w.u8(1);
        leaf->encode(w);
    } else {
        w.u8(2);
        std::get<ParentNode>(value).encode(w);
    }
}

Node Node::decode(TlsReader& r) {
    std::uint8_t type = r.u8();
    if (type == 1) return {LeafNode::decode(r)};
    if (type == 2) return {ParentNode::decode(r)};
    throw MlsError(MlsFault::Malformed, "unknown node type " + std::to_string(type));
}

RatchetTree::RatchetTree(LeafNode firstLeaf) { nodes_.emplace_back(Node{std::move(firstLeaf)}); }

const std::optional<Node>& RatchetTree::node(std::uint32_t nodeIndex) const {
    if (nodeIndex >= nodes_.size())
        throw MlsError(MlsFault::Invalid, "node " + std::to_string(nodeIndex) + " is outside the tree");
    return nodes_[nodeIndex];
}

const LeafNode* RatchetTree::leafNode(std::uint32_t leafIndex) const {
    std::uint32_t index = tree_math::leafToNode(leafIndex);
    if (index >= nodes_.size() || !nodes_[index]) return nullptr;
    return std::get_if<LeafNode>(&nodes_[index]->value);
}

const ParentNode* RatchetTree::parentNode(std::uint32_t nodeIndex) const {
    if (nodeIndex >= nodes_.size() || !nodes_[nodeIndex]) return nullptr;
    return std::get_if<ParentNode>(&nodes_[nodeIndex]->value);
}

ParentNode* RatchetTree::mutableParentNode(std::uint32_t nodeIndex) {
    if (nodeIndex >= nodes_.size() || !nodes_[nodeIndex]) return nullptr;
    return std::get_if<ParentNode>(&nodes_[nodeIndex]->value);
}

std::vector<std::uint32_t> RatchetTree::occupiedLeaves() const {
    std::vector<std::uint32_t> leaves;
    for (std::uint32_t leaf = 0; leaf < leafCount(); ++leaf) {
        if (leafNode(leaf) != nullptr) leaves.push_back(leaf);
    }
    return leaves;
}

void RatchetTree::setLeaf(std::uint32_t leafIndex, LeafNode leaf) {
    std::uint32_t index = tree_math::leafToNode(leafIndex);
    if (index >= nodes_.size())
        throw MlsError(MlsFault::Invalid, "leaf " + std::to_string(leafIndex) + " is outside the tree");
    nodes_[index] = Node{std::move(leaf)};
}

void RatchetTree::setParent(std::uint32_t nodeIndex, ParentNode parent) {
    if (nodeIndex >= nodes_.size() || tree_math::isLeaf(nodeIndex)) {
        throw MlsError(MlsFault::Invalid, "node " + std::to_string(nodeIndex) + " is not a parent position");
    }
    nodes_[nodeIndex] = Node{std::move(parent)};
}

void RatchetTree::blank(std::uint32_t nodeIndex) {
    if (nodeIndex >= nodes_.size())
        throw MlsError(MlsFault::Invalid, "node " + std::to_string(nodeIndex) + " is outside the tree");
    nodes_[nodeIndex].reset();
}

std::uint32_t RatchetTree::addLeaf(LeafNode leaf) {
    std::uint32_t target = leafCount();
    for (std::uint32_t i = 0; i < leafCount(); ++i) {
        if (!nodes_[tree_math::leafToNode(i)]) {
            target = i;
            break;
        }
    }
    if (nodes_.empty()) {
        nodes_.emplace_back();
    } else if (target == leafCount()) {
        // Extending doubles the leaves: a new root over the old tree and an
        // all-blank right subtree of the same size.
        nodes_.resize(nodes_.size() * 2 + 1);
    }
    std::uint32_t nodeIndex = tree_math::leafToNode(target);
    nodes_[nodeIndex] = Node{std::move(leaf)};
    for (std::uint32_t ancestor : tree_math::directPath(nodeIndex, leafCount())) {
        if (ParentNode* p = mutableParentNode(ancestor)) {
            auto pos = std::lower_bound(p->unmergedLeaves.begin(), p->unmergedLeaves.end(), target);
            if (pos == p->unmergedLeaves.end() || *pos != target) p->unmergedLeaves.insert(pos, target);
        }
    }
    return target;
}

void RatchetTree::updateLeaf(std::uint32_t leafIndex, LeafNode leaf) {
    if (leafNode(leafIndex) == nullptr)
        throw MlsError(MlsFault::Invalid, "leaf " + std::to_string(leafIndex) + " is blank");
    setLeaf(leafIndex, std::move(leaf));
    blankDirectPath(leafIndex);
}

void RatchetTree::removeLeaf(std::uint32_t leafIndex) {
    if (leafNode(leafIndex) == nullptr)
        throw MlsError(MlsFault::Invalid, "leaf " + std::to_string(leafIndex) + " is blank");
    blank(tree_math::leafToNode(leafIndex));
    blankDirectPath(leafIndex);
    truncate();
}

void RatchetTree::blankDirectPath(std::uint32_t leafIndex) {
    for (std::uint32_t ancestor : tree_math::directPath(tree_math::leafToNode(leafIndex), leafCount()))
        nodes_[ancestor].reset();
}

void RatchetTree::truncate() {
    while (leafCount() > 1) {
        std::uint32_t half = leafCount() / 2;
        bool rightHalfEmpty = true;
        for (std::uint32_t leaf = half; leaf < leafCount(); ++leaf) {
            if (nodes_[tree_math::leafToNode(leaf)]) {
                rightHalfEmpty = false;
                break;
            }
        }
        if (!rightHalfEmpty) break;
        nodes_.resize(tree_math::nodeWidth(half));
    }
}

std::vector<std::uint32_t> RatchetTree::resolution(std::uint32_t nodeIndex,
                                                   const std::set<std::uint32_t>& excludedLeaves) const {
    std::vector<std::uint32_t> out;
    const auto& n = node(nodeIndex);
    if (tree_math::isLeaf(nodeIndex)) {
        if (n && !excludedLeaves.count(tree_math::nodeToLeaf(nodeIndex))) out.push_back(nodeIndex);
        return out;
    }
    if (n) {
        out.push_back(nodeIndex);
        for (std::uint32_t leaf : std::get<ParentNode>(n->value).unmergedLeaves) {
            if (!excludedLeaves.count(leaf)) out.push_back(tree_math::leafToNode(leaf));
        }
        return out;
    }
    out = resolution(tree_math::left(nodeIndex), excludedLeaves);
    auto rightPart = resolution(tree_math::right(nodeIndex), excludedLeaves);
    out.insert(out.end(), rightPart.begin(), rightPart.end());
    return out;
}

std::vector<std::uint32_t> RatchetTree::filteredDirectPath(std::uint32_t leafIndex) const {
    std::uint32_t nodeIndex = tree_math::leafToNode(leafIndex);
    std::vector<std::uint32_t> path = tree_math::directPath(nodeIndex, leafCount());
    std::vector<std::uint32_t> copath = tree_math::copath(nodeIndex, leafCount());
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!resolution(copath[i]).empty()) out.push_back(path[i]);
    }
    return out;
}

void RatchetTree::encode(TlsWriter& w) const {
    std::size_t used = nodes_.size();
    while (used > 0 && !nodes_[used - 1]) --used;
    w.vector([&](TlsWriter& v) {
        for (std::size_t i = 0; i < used; ++i) {
            v.u8(nodes_[i] ? 1 : 0);
            if (nodes_[i]) nodes_[i]->encode(v);
        }
    });
}

RatchetTree RatchetTree::decode(TlsReader& r) {
    RatchetTree tree;
    tree.nodes_ = r.list<std::optional<Node>>([](TlsReader& v) { return v.optional<Node>(); });
    if (tree.nodes_.empty()) throw MlsError(MlsFault::Malformed, "empty ratchet tree");
    if (!tree.nodes_.back()) throw MlsError(MlsFault::Malformed, "ratchet tree ends in a blank node");
    if (tree.nodes_.size() > (std::size_t(1) << 31)) throw MlsError(MlsFault::Malformed, "ratchet tree too large");
    std::size_t full = 1;
    while (full < tree.nodes_.size()) full = full * 2 + 1;
    tree.nodes_.resize(full);
    for (std::uint32_t i = 0; i < tree.width(); ++i) {
        if (!tree.nodes_[i]) continue;
        bool leafValue = std::holds_alternative<LeafNode>(tree.nodes_[i]->value);
        if (leafValue != tree_math::isLeaf(i))
            throw MlsError(MlsFault::Malformed, "node " + std::to_string(i) + " has the wrong type for its position");
    }
    return tree;
}

}  // namespace tavik::mls
