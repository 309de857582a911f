#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "mls/bytes.h"
#include "mls/commit.h"
#include "mls/leaf_node.h"
#include "mls/ratchet_tree.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// The private half of one member's view of the ratchet tree: its leaf index
// and the HPKE private keys it holds (its leaf and some ancestors).
class TreeKemPrivate {
public:
    TreeKemPrivate() = default;
    TreeKemPrivate(std::uint32_t leaf, Bytes leafPrivateKey);

    std::uint32_t leaf() const { return leaf_; }
    const Bytes* privateKey(std::uint32_t nodeIndex) const;
    void setPrivateKey(std::uint32_t nodeIndex, Bytes privateKey) { keys_[nodeIndex] = std::move(privateKey); }
    // Stores the key pair derived from a node's path secret.
    void addPathSecret(std::uint32_t nodeIndex, ByteView pathSecret);
    // A path secret received for `startNode` on the committer's filtered direct
    // path (a Welcome's path_secret): keys for it and every node above it on
    // that path, each checked against the tree. Returns the commit secret.
    Bytes implantFrom(const RatchetTree& tree, std::uint32_t committerLeaf, std::uint32_t startNode,
                      ByteView pathSecret);
    // Drops keys whose node is blank, out of the tree or holds another key.
    void prune(const RatchetTree& tree);
    // Every held key matches the tree's public key at its node.
    bool consistentWith(const RatchetTree& tree) const;
    std::vector<std::uint32_t> heldNodes() const;

    void encode(TlsWriter& w) const;
    static TreeKemPrivate decode(TlsReader& r);
    bool operator==(const TreeKemPrivate&) const = default;

private:
    std::uint32_t leaf_ = 0;
    std::map<std::uint32_t, Bytes> keys_;
};

// A fresh path of the committer, already merged into its tree.
struct PreparedPath {
    std::uint32_t leaf = 0;
    LeafNode leafNode;                        // re-signed, source commit
    std::vector<std::uint32_t> filteredPath;  // node indices, leaf to root
    std::vector<Bytes> pathSecrets;           // one per filtered-path node
    Bytes commitSecret;
    TreeKemPrivate privateKeys;

    // The path secret to hand a new member in its Welcome: the one of the
    // lowest filtered-path node above that member's leaf.
    std::optional<std::pair<std::uint32_t, Bytes>> pathSecretFor(std::uint32_t newMemberLeaf) const;
};

struct DecryptedPath {
    Bytes commitSecret;
    std::uint32_t node = 0;  // where this member entered the sender's path
    Bytes pathSecret;        // the secret it decrypted there
};

// TreeKEM (RFC 9420 sections 7.4 to 7.6).
namespace tree_kem {

// Committer, first half: blanks the direct path, sets fresh keys on the
// filtered direct path with their parent hashes, and re-signs the leaf from
// `leafTemplate` (whose credential, capabilities and extensions are kept).
// `leafSecret` fixes the randomness (tests only).
PreparedPath preparePath(RatchetTree& tree, std::uint32_t leaf, const LeafNode& leafTemplate, ByteView groupId,
                         ByteView signaturePrivateKey, const Bytes* leafSecret = nullptr);
// Committer, second half, once the provisional GroupContext (with the new
// tree hash) is known: encrypts each path secret to the resolution of its
// copath child, leaving out the members this commit adds.
UpdatePath encryptPath(const RatchetTree& tree, const PreparedPath& prepared, ByteView groupContext,
                       const std::set<std::uint32_t>& excludedLeaves);

// Receiver, first half: merges the path's public keys into the tree and
// checks the leaf's parent hash. The leaf node itself is validated by the
// caller (validateLeafNode with source commit).
void mergePath(RatchetTree& tree, std::uint32_t sender, const UpdatePath& path);
// Receiver, second half, on the merged tree under the provisional context:
// decrypts the path secret meant for this member, derives the keys above it,
// checks them against the path and stores them.
DecryptedPath decryptPath(const RatchetTree& tree, TreeKemPrivate& mine, std::uint32_t sender, const UpdatePath& path,
                          ByteView groupContext, const std::set<std::uint32_t>& excludedLeaves);

}  // namespace tree_kem
}  // namespace tavik::mls
