// Tree hashes and parent hashes of the ratchet tree (RFC 9420 sections 7.8
// and 7.9).
#include <algorithm>

#include "mls/crypto.h"
#include "mls/ratchet_tree.h"
#include "mls/tree_math.h"

namespace tavik::mls {

Bytes RatchetTree::subtreeHash(std::uint32_t nodeIndex, const std::set<std::uint32_t>& removedLeaves,
                               std::vector<Bytes>* all) const {
    TlsWriter w;
    if (tree_math::isLeaf(nodeIndex)) {
        std::uint32_t leafIndex = tree_math::nodeToLeaf(nodeIndex);
        w.u8(1);
        w.u32(leafIndex);
        const LeafNode* leaf = leafNode(leafIndex);
        if (leaf != nullptr && !removedLeaves.count(leafIndex)) {
            w.u8(1);
            leaf->encode(w);
        } else {
            w.u8(0);
        }
    } else {
        Bytes leftHash = subtreeHash(tree_math::left(nodeIndex), removedLeaves, all);
        Bytes rightHash = subtreeHash(tree_math::right(nodeIndex), removedLeaves, all);
        w.u8(2);
        if (const ParentNode* p = parentNode(nodeIndex)) {
            w.u8(1);
            if (removedLeaves.empty()) {
                p->encode(w);
            } else {
                ParentNode filtered = *p;
                std::erase_if(filtered.unmergedLeaves,
                              [&](std::uint32_t leaf) { return removedLeaves.count(leaf) > 0; });
                filtered.encode(w);
            }
        } else {
            w.u8(0);
        }
        w.opaque(leftHash);
        w.opaque(rightHash);
    }
    Bytes hash = crypto::sha256(w.bytes());
    if (all != nullptr) (*all)[nodeIndex] = hash;
    return hash;
}

Bytes RatchetTree::treeHash() const {
    if (empty()) throw MlsError(MlsFault::Invalid, "an empty tree has no tree hash");
    return subtreeHash(tree_math::root(leafCount()), {}, nullptr);
}

std::vector<Bytes> RatchetTree::treeHashes() const {
    std::vector<Bytes> hashes(width());
    if (!empty()) subtreeHash(tree_math::root(leafCount()), {}, &hashes);
    return hashes;
}

Bytes RatchetTree::parentHash(std::uint32_t parentIndex, std::uint32_t copathChild,
                              const std::vector<Bytes>& hashes) const {
    const ParentNode* p = parentNode(parentIndex);
    if (p == nullptr) throw MlsError(MlsFault::Invalid, "parent hash of a blank node");
    // The sibling's tree hash as it was when the parent was last set: leaves
    // added since then (the parent's unmerged leaves) are taken out again.
    std::set<std::uint32_t> unmergedUnderSibling;
    for (std::uint32_t leaf : p->unmergedLeaves) {
        if (tree_math::inSubtree(tree_math::leafToNode(leaf), copathChild)) unmergedUnderSibling.insert(leaf);
    }
    Bytes siblingHash =
        unmergedUnderSibling.empty() ? hashes.at(copathChild) : subtreeHash(copathChild, unmergedUnderSibling, nullptr);
    TlsWriter w;
    w.opaque(p->encryptionKey);
    w.opaque(p->parentHash);
    w.opaque(siblingHash);
    return crypto::sha256(w.bytes());
}

bool RatchetTree::parentHashesValid() const {
    if (empty()) return true;
    std::vector<Bytes> hashes = treeHashes();
    for (std::uint32_t index = 1; index < width(); index += 2) {
        const ParentNode* p = parentNode(index);
        if (p == nullptr) continue;
        int links = 0;
        std::uint32_t children[2] = {tree_math::left(index), tree_math::right(index)};
        for (int side = 0; side < 2; ++side) {
            std::uint32_t child = children[side];
            std::uint32_t sibling = children[1 - side];
            Bytes expected = parentHash(index, sibling, hashes);
            std::vector<std::uint32_t> res = resolution(child);
            std::set<std::uint32_t> unmergedUnderChild;
            for (std::uint32_t leaf : p->unmergedLeaves) {
                std::uint32_t leafNodeIndex = tree_math::leafToNode(leaf);
                if (tree_math::inSubtree(leafNodeIndex, child)) unmergedUnderChild.insert(leafNodeIndex);
            }
            for (std::uint32_t d : res) {
                const Bytes* recorded = nullptr;
                if (const LeafNode* leaf = tree_math::isLeaf(d) ? leafNode(tree_math::nodeToLeaf(d)) : nullptr) {
                    if (leaf->source == LeafNodeSource::Commit) recorded = &leaf->parentHash;
                } else if (const ParentNode* dp = parentNode(d)) {
                    recorded = &dp->parentHash;
                }
                if (recorded == nullptr || *recorded != expected) continue;
                std::set<std::uint32_t> rest(res.begin(), res.end());
                rest.erase(d);
                if (rest == unmergedUnderChild) ++links;
            }
        }
        if (links != 1) return false;
    }
    return true;
}

}  // namespace tavik::mls
