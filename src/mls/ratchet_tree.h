#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "mls/bytes.h"
#include "mls/leaf_node.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// RFC 9420 section 7.1.
struct ParentNode {
    Bytes encryptionKey;
    Bytes parentHash;
    std::vector<std::uint32_t> unmergedLeaves;  // ascending leaf indices

    void encode(TlsWriter& w) const;
    static ParentNode decode(TlsReader& r);
    bool operator==(const ParentNode&) const = default;
};

struct Node {
    std::variant<LeafNode, ParentNode> value;

    const Bytes& encryptionKey() const;

    void encode(TlsWriter& w) const;
    static Node decode(TlsReader& r);
    bool operator==(const Node&) const = default;
};

// The public ratchet tree of an epoch: a full tree (power-of-two leaves) of
// optional nodes, leaves at even positions.
class RatchetTree {
public:
    RatchetTree() = default;
    explicit RatchetTree(LeafNode firstLeaf);

    std::uint32_t leafCount() const { return static_cast<std::uint32_t>((nodes_.size() + 1) / 2); }
    std::uint32_t width() const { return static_cast<std::uint32_t>(nodes_.size()); }
    bool empty() const { return nodes_.empty(); }

    const std::optional<Node>& node(std::uint32_t nodeIndex) const;
    bool isBlank(std::uint32_t nodeIndex) const { return !node(nodeIndex).has_value(); }
    const LeafNode* leafNode(std::uint32_t leafIndex) const;
    const ParentNode* parentNode(std::uint32_t nodeIndex) const;
    ParentNode* mutableParentNode(std::uint32_t nodeIndex);
    std::vector<std::uint32_t> occupiedLeaves() const;

    void setLeaf(std::uint32_t leafIndex, LeafNode leaf);
    void setParent(std::uint32_t nodeIndex, ParentNode parent);
    void blank(std::uint32_t nodeIndex);

    // Add proposal: the leftmost blank leaf (the tree grows when none is
    // free), recorded as unmerged at every non-blank ancestor. Returns the leaf.
    std::uint32_t addLeaf(LeafNode leaf);
    // Update proposal: new leaf content and a blank direct path.
    void updateLeaf(std::uint32_t leafIndex, LeafNode leaf);
    // Remove proposal: blank leaf and direct path, then truncate.
    void removeLeaf(std::uint32_t leafIndex);
    void blankDirectPath(std::uint32_t leafIndex);
    // Drops the right half while it holds no member.
    void truncate();

    // Resolution of a node (RFC 9420 section 4.1.1), leaving out the given
    // leaves (members added by the commit being built or processed).
    std::vector<std::uint32_t> resolution(std::uint32_t nodeIndex,
                                          const std::set<std::uint32_t>& excludedLeaves = {}) const;
    std::vector<std::uint32_t> filteredDirectPath(std::uint32_t leafIndex) const;

    // Tree hashes (RFC 9420 section 7.8), defined in ratchet_tree_hash.cpp.
    Bytes treeHash() const;
    std::vector<Bytes> treeHashes() const;
    // Parent hash of `parentIndex` with the given copath child (section 7.9).
    Bytes parentHash(std::uint32_t parentIndex, std::uint32_t copathChild, const std::vector<Bytes>& hashes) const;
    // Every non-blank parent node is parent-hash valid through exactly one child.
    bool parentHashesValid() const;

    // The ratchet_tree extension form: trailing blank nodes are left out when
    // writing; reading requires a non-blank last node and pads to full width.
    void encode(TlsWriter& w) const;
    static RatchetTree decode(TlsReader& r);
    bool operator==(const RatchetTree&) const = default;

private:
    Bytes subtreeHash(std::uint32_t nodeIndex, const std::set<std::uint32_t>& removedLeaves,
                      std::vector<Bytes>* all) const;
    std::vector<std::optional<Node>> nodes_;
};

}  // namespace tavik::mls
