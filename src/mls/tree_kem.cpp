#include "mls/tree_kem.h"

#include <algorithm>
#include <string>

#include "mls/cipher_suite.h"
#include "mls/crypto.h"
#include "mls/hpke.h"
#include "mls/tree_math.h"

namespace tavik::mls {
namespace {

hpke::KeyPair nodeKeyPair(ByteView pathSecret) { return hpke::deriveKeyPair(deriveSecret(pathSecret, "node")); }

// The child of `parent` on the far side from `leafNode`.
std::uint32_t copathChild(std::uint32_t parent, std::uint32_t leafNode) {
    std::uint32_t l = tree_math::left(parent);
    return tree_math::inSubtree(leafNode, l) ? tree_math::right(parent) : l;
}

// Puts fresh public keys on the filtered direct path (blanking the rest of
// the direct path), then sets parent hashes from the root down. Returns the
// parent hash the leaf must carry.
Bytes installPathKeys(RatchetTree& tree, std::uint32_t leaf, const std::vector<std::uint32_t>& filtered,
                      const std::vector<Bytes>& publicKeys) {
    tree.blankDirectPath(leaf);
    for (std::size_t i = 0; i < filtered.size(); ++i) tree.setParent(filtered[i], ParentNode{publicKeys[i], {}, {}});
    if (filtered.empty()) return {};
    std::uint32_t leafNodeIndex = tree_math::leafToNode(leaf);
    std::vector<Bytes> hashes = tree.treeHashes();
    for (std::size_t i = filtered.size() - 1; i > 0; --i) {
        std::uint32_t above = filtered[i];
        tree.mutableParentNode(filtered[i - 1])->parentHash =
            tree.parentHash(above, copathChild(above, leafNodeIndex), hashes);
    }
    return tree.parentHash(filtered[0], copathChild(filtered[0], leafNodeIndex), hashes);
}

}  // namespace

TreeKemPrivate::TreeKemPrivate(std::uint32_t leaf, Bytes leafPrivateKey) : leaf_(leaf) {
    keys_[tree_math::leafToNode(leaf)] = std::move(leafPrivateKey);
}

const Bytes* TreeKemPrivate::privateKey(std::uint32_t nodeIndex) const {
    auto it = keys_.find(nodeIndex);
    return it == keys_.end() ? nullptr : &it->second;
}

void TreeKemPrivate::addPathSecret(std::uint32_t nodeIndex, ByteView pathSecret) {
    keys_[nodeIndex] = nodeKeyPair(pathSecret).privateKey;
}

Bytes TreeKemPrivate::implantFrom(const RatchetTree& tree, std::uint32_t committerLeaf, std::uint32_t startNode,
                                  ByteView pathSecret) {
    std::vector<std::uint32_t> filtered = tree.filteredDirectPath(committerLeaf);
    auto start = std::find(filtered.begin(), filtered.end(), startNode);
    if (start == filtered.end()) throw MlsError(MlsFault::Invalid, "path secret for a node off the committer's path");
    Bytes secret = toBytes(pathSecret);
    for (auto it = start; it != filtered.end(); ++it) {
        hpke::KeyPair pair = nodeKeyPair(secret);
        const ParentNode* node = tree.parentNode(*it);
        if (node == nullptr || !constantTimeEqual(node->encryptionKey, pair.publicKey)) {
            throw MlsError(MlsFault::Authentication,
                           "path secret does not match the tree at node " + std::to_string(*it));
        }
        keys_[*it] = std::move(pair.privateKey);
        secret = deriveSecret(secret, "path");
    }
    return secret;
}

void TreeKemPrivate::prune(const RatchetTree& tree) {
    for (auto it = keys_.begin(); it != keys_.end();) {
        bool keep = it->first < tree.width() && !tree.isBlank(it->first) &&
                    constantTimeEqual(tree.node(it->first)->encryptionKey(), crypto::x25519PublicKey(it->second));
        it = keep ? std::next(it) : keys_.erase(it);
    }
}

bool TreeKemPrivate::consistentWith(const RatchetTree& tree) const {
    for (const auto& [index, key] : keys_) {
        if (index >= tree.width() || tree.isBlank(index)) return false;
        if (!constantTimeEqual(tree.node(index)->encryptionKey(), crypto::x25519PublicKey(key))) return false;
    }
    return true;
}

std::vector<std::uint32_t> TreeKemPrivate::heldNodes() const {
    std::vector<std::uint32_t> out;
    for (const auto& [index, key] : keys_) out.push_back(index);
    return out;
}

void TreeKemPrivate::encode(TlsWriter& w) const {
    w.u32(leaf_);
    w.vector([&](TlsWriter& v) {
        for (const auto& [index, key] : keys_) {
            v.u32(index);
            v.opaque(key);
        }
    });
}

TreeKemPrivate TreeKemPrivate::decode(TlsReader& r) {
    TreeKemPrivate p;
    p.leaf_ = r.u32();
    TlsReader keys = r.vector();
    while (!keys.empty()) {
        std::uint32_t index = keys.u32();
        if (!p.keys_.emplace(index, keys.opaque()).second)
            throw MlsError(MlsFault::Malformed, "private tree key listed twice");
    }
    return p;
}

std::optional<std::pair<std::uint32_t, Bytes>> PreparedPath::pathSecretFor(std::uint32_t newMemberLeaf) const {
    std::uint32_t target = tree_math::leafToNode(newMemberLeaf);
    for (std::size_t i = 0; i < filteredPath.size(); ++i) {
        if (tree_math::inSubtree(target, filteredPath[i])) return std::make_pair(filteredPath[i], pathSecrets[i]);
    }
    return std::nullopt;
}

namespace tree_kem {

PreparedPath preparePath(RatchetTree& tree, std::uint32_t leaf, const LeafNode& leafTemplate, ByteView groupId,
                         ByteView signaturePrivateKey, const Bytes* leafSecret) {
    if (tree.leafNode(leaf) == nullptr) throw MlsError(MlsFault::Invalid, "committer leaf is blank");
    PreparedPath prepared;
    prepared.leaf = leaf;
    prepared.filteredPath = tree.filteredDirectPath(leaf);

    // The leaf secret seeds the leaf's key pair and the chain of path secrets;
    // the commit secret is the secret one step past the root.
    Bytes secret = leafSecret != nullptr ? *leafSecret : crypto::randomBytes(kHashLength);
    hpke::KeyPair leafPair = nodeKeyPair(secret);
    prepared.privateKeys = TreeKemPrivate(leaf, leafPair.privateKey);
    std::vector<Bytes> publicKeys;
    for (std::uint32_t node : prepared.filteredPath) {
        secret = deriveSecret(secret, "path");
        hpke::KeyPair pair = nodeKeyPair(secret);
        prepared.privateKeys.setPrivateKey(node, std::move(pair.privateKey));
        publicKeys.push_back(std::move(pair.publicKey));
        prepared.pathSecrets.push_back(secret);
    }
    prepared.commitSecret = deriveSecret(secret, "path");

    Bytes leafParentHash = installPathKeys(tree, leaf, prepared.filteredPath, publicKeys);
    prepared.leafNode = leafTemplate;
    prepared.leafNode.encryptionKey = leafPair.publicKey;
    prepared.leafNode.source = LeafNodeSource::Commit;
    prepared.leafNode.lifetime = {};
    prepared.leafNode.parentHash = std::move(leafParentHash);
    prepared.leafNode.sign(signaturePrivateKey, groupId, leaf);
    tree.setLeaf(leaf, prepared.leafNode);
    return prepared;
}

UpdatePath encryptPath(const RatchetTree& tree, const PreparedPath& prepared, ByteView groupContext,
                       const std::set<std::uint32_t>& excludedLeaves) {
    UpdatePath path;
    path.leafNode = prepared.leafNode;
    std::uint32_t leafNodeIndex = tree_math::leafToNode(prepared.leaf);
    for (std::size_t i = 0; i < prepared.filteredPath.size(); ++i) {
        std::uint32_t node = prepared.filteredPath[i];
        UpdatePathNode entry;
        entry.encryptionKey = tree.parentNode(node)->encryptionKey;
        for (std::uint32_t recipient : tree.resolution(copathChild(node, leafNodeIndex), excludedLeaves)) {
            entry.encryptedPathSecret.push_back(encryptWithLabel(
                tree.node(recipient)->encryptionKey(), "UpdatePathNode", groupContext, prepared.pathSecrets[i]));
        }
        path.nodes.push_back(std::move(entry));
    }
    return path;
}

void mergePath(RatchetTree& tree, std::uint32_t sender, const UpdatePath& path) {
    if (tree.leafNode(sender) == nullptr) throw MlsError(MlsFault::Invalid, "update path from a blank leaf");
    std::vector<std::uint32_t> filtered = tree.filteredDirectPath(sender);
    if (path.nodes.size() != filtered.size()) {
        throw MlsError(MlsFault::Invalid, "update path has " + std::to_string(path.nodes.size()) +
                                              " nodes, the sender's filtered path " + std::to_string(filtered.size()));
    }
    if (path.leafNode.source != LeafNodeSource::Commit)
        throw MlsError(MlsFault::Invalid, "update path leaf is not of source commit");
    std::vector<Bytes> publicKeys;
    for (const auto& node : path.nodes) publicKeys.push_back(node.encryptionKey);
    Bytes expected = installPathKeys(tree, sender, filtered, publicKeys);
    if (!constantTimeEqual(expected, path.leafNode.parentHash))
        throw MlsError(MlsFault::Authentication, "update path parent hash does not verify");
    tree.setLeaf(sender, path.leafNode);
}

DecryptedPath decryptPath(const RatchetTree& tree, TreeKemPrivate& mine, std::uint32_t sender, const UpdatePath& path,
                          ByteView groupContext, const std::set<std::uint32_t>& excludedLeaves) {
    std::uint32_t senderNode = tree_math::leafToNode(sender);
    std::uint32_t myNode = tree_math::leafToNode(mine.leaf());
    std::vector<std::uint32_t> filtered = tree.filteredDirectPath(sender);
    if (path.nodes.size() != filtered.size())
        throw MlsError(MlsFault::Invalid, "update path does not fit the sender's filtered path");
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        std::uint32_t copath = copathChild(filtered[i], senderNode);
        if (!tree_math::inSubtree(myNode, copath)) continue;
        std::vector<std::uint32_t> res = tree.resolution(copath, excludedLeaves);
        if (path.nodes[i].encryptedPathSecret.size() != res.size()) {
            throw MlsError(MlsFault::Invalid, "update path node carries " +
                                                  std::to_string(path.nodes[i].encryptedPathSecret.size()) +
                                                  " ciphertexts for a resolution of " + std::to_string(res.size()));
        }
        for (std::size_t j = 0; j < res.size(); ++j) {
            const Bytes* key = mine.privateKey(res[j]);
            if (key == nullptr) continue;
            const HpkeCiphertext& ct = path.nodes[i].encryptedPathSecret[j];
            DecryptedPath out;
            out.node = filtered[i];
            out.pathSecret = decryptWithLabel(*key, "UpdatePathNode", groupContext, ct.kemOutput, ct.ciphertext);
            Bytes secret = out.pathSecret;
            TreeKemPrivate updated = mine;
            for (std::size_t k = i; k < filtered.size(); ++k) {
                hpke::KeyPair pair = nodeKeyPair(secret);
                if (!constantTimeEqual(pair.publicKey, path.nodes[k].encryptionKey)) {
                    throw MlsError(
                        MlsFault::Authentication,
                        "decrypted path secret does not give the sent key at node " + std::to_string(filtered[k]));
                }
                updated.setPrivateKey(filtered[k], std::move(pair.privateKey));
                secret = deriveSecret(secret, "path");
            }
            out.commitSecret = std::move(secret);
            updated.prune(tree);
            mine = std::move(updated);
            return out;
        }
        throw MlsError(MlsFault::KeyUnavailable, "no private key for the resolution that the path secret was sent to");
    }
    throw MlsError(MlsFault::Invalid, "the receiver is not below the sender's path");
}

}  // namespace tree_kem
}  // namespace tavik::mls
