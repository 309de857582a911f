#include "mls/secret_tree.h"

#include <string>

#include "mls/cipher_suite.h"
#include "mls/tree_math.h"

namespace tavik::mls {

void RatchetKey::encode(TlsWriter& w) const {
    w.u32(generation);
    w.opaque(key);
    w.opaque(nonce);
}

RatchetKey RatchetKey::decode(TlsReader& r) {
    RatchetKey k;
    k.generation = r.u32();
    k.key = r.opaque();
    k.nonce = r.opaque();
    return k;
}

SecretTree::SecretTree(std::uint32_t leafCount, ByteView encryptionSecret, SecretTreeLimits limits)
    : leafCount_(leafCount), limits_(limits) {
    if (leafCount == 0) throw MlsError(MlsFault::Invalid, "secret tree without leaves");
    nodeSecrets_.resize(tree_math::nodeWidth(leafCount));
    nodeSecrets_[tree_math::root(leafCount)] = toBytes(encryptionSecret);
}

SecretTree::LeafRatchets& SecretTree::ratchetsOf(std::uint32_t leaf) {
    if (leaf >= leafCount_)
        throw MlsError(MlsFault::Invalid, "leaf " + std::to_string(leaf) + " is outside the secret tree");
    auto it = leaves_.find(leaf);
    if (it != leaves_.end()) return it->second;

    // Walk down from the lowest ancestor whose secret is still held, deriving
    // both children at each step and dropping the parent's secret.
    std::uint32_t target = tree_math::leafToNode(leaf);
    std::vector<std::uint32_t> path = tree_math::directPath(target, leafCount_);
    path.insert(path.begin(), target);
    std::size_t held = 0;
    while (held < path.size() && !nodeSecrets_[path[held]]) ++held;
    if (held == path.size())
        throw MlsError(MlsFault::KeyUnavailable, "the secrets of leaf " + std::to_string(leaf) + " were deleted");
    for (std::size_t i = held; i > 0; --i) {
        std::uint32_t parent = path[i];
        Bytes secret = std::move(*nodeSecrets_[parent]);
        nodeSecrets_[parent].reset();
        nodeSecrets_[tree_math::left(parent)] = expandWithLabel(secret, "tree", toBytes("left"), kHashLength);
        nodeSecrets_[tree_math::right(parent)] = expandWithLabel(secret, "tree", toBytes("right"), kHashLength);
        wipe(secret);
    }
    Bytes leafSecret = std::move(*nodeSecrets_[target]);
    nodeSecrets_[target].reset();
    LeafRatchets ratchets;
    ratchets.handshake.secret = expandWithLabel(leafSecret, "handshake", {}, kHashLength);
    ratchets.application.secret = expandWithLabel(leafSecret, "application", {}, kHashLength);
    wipe(leafSecret);
    return leaves_.emplace(leaf, std::move(ratchets)).first->second;
}

RatchetKey SecretTree::step(Ratchet& ratchet) {
    if (ratchet.nextGeneration == UINT32_MAX) throw MlsError(MlsFault::KeyUnavailable, "sender ratchet exhausted");
    RatchetKey key;
    key.generation = ratchet.nextGeneration;
    key.key = deriveTreeSecret(ratchet.secret, "key", key.generation, kKeyLength);
    key.nonce = deriveTreeSecret(ratchet.secret, "nonce", key.generation, kNonceLength);
    Bytes next = deriveTreeSecret(ratchet.secret, "secret", key.generation, kHashLength);
    wipe(ratchet.secret);
    ratchet.secret = std::move(next);
    ++ratchet.nextGeneration;
    return key;
}

RatchetKey SecretTree::nextSendingKey(std::uint32_t leaf, RatchetKind kind) {
    LeafRatchets& r = ratchetsOf(leaf);
    return step(kind == RatchetKind::Handshake ? r.handshake : r.application);
}

RatchetKey SecretTree::receivingKey(std::uint32_t leaf, RatchetKind kind, std::uint32_t generation) {
    LeafRatchets& r = ratchetsOf(leaf);
    Ratchet& ratchet = kind == RatchetKind::Handshake ? r.handshake : r.application;
    if (generation < ratchet.nextGeneration) {
        auto it = ratchet.retained.find(generation);
        if (it == ratchet.retained.end()) {
            throw MlsError(MlsFault::KeyUnavailable,
                           "key of generation " + std::to_string(generation) + " was used already or is too old");
        }
        RatchetKey key = std::move(it->second);
        ratchet.retained.erase(it);
        return key;
    }
    if (generation - ratchet.nextGeneration > limits_.maxForwardDistance) {
        throw MlsError(MlsFault::KeyUnavailable, "generation " + std::to_string(generation) + " is too far ahead of " +
                                                     std::to_string(ratchet.nextGeneration));
    }
    while (ratchet.nextGeneration < generation) {
        RatchetKey skipped = step(ratchet);
        ratchet.retained.emplace(skipped.generation, std::move(skipped));
    }
    RatchetKey key = step(ratchet);
    // Keep only the window of late generations the group tolerates.
    std::uint32_t newest = key.generation;
    while (!ratchet.retained.empty() && ratchet.retained.begin()->first + limits_.outOfOrderTolerance < newest) {
        ratchet.retained.erase(ratchet.retained.begin());
    }
    return key;
}

void SecretTree::encode(TlsWriter& w) const {
    w.u32(leafCount_);
    w.u32(limits_.outOfOrderTolerance);
    w.u32(limits_.maxForwardDistance);
    w.list(nodeSecrets_, [](TlsWriter& v, const std::optional<Bytes>& secret) {
        v.u8(secret ? 1 : 0);
        if (secret) v.opaque(*secret);
    });
    w.vector([&](TlsWriter& v) {
        for (const auto& [leaf, ratchets] : leaves_) {
            v.u32(leaf);
            for (const Ratchet* ratchet : {&ratchets.handshake, &ratchets.application}) {
                v.opaque(ratchet->secret);
                v.u32(ratchet->nextGeneration);
                v.vector([&](TlsWriter& keys) {
                    for (const auto& [generation, key] : ratchet->retained) key.encode(keys);
                });
            }
        }
    });
}

SecretTree SecretTree::decode(TlsReader& r) {
    SecretTree tree;
    tree.leafCount_ = r.u32();
    tree.limits_.outOfOrderTolerance = r.u32();
    tree.limits_.maxForwardDistance = r.u32();
    tree.nodeSecrets_ = r.list<std::optional<Bytes>>([](TlsReader& v) -> std::optional<Bytes> {
        std::uint8_t present = v.u8();
        if (present == 0) return std::nullopt;
        if (present != 1) throw MlsError(MlsFault::Malformed, "secret tree: bad presence byte");
        return v.opaque();
    });
    if (tree.leafCount_ == 0 || tree.nodeSecrets_.size() != tree_math::nodeWidth(tree.leafCount_)) {
        throw MlsError(MlsFault::Malformed, "secret tree: width does not match its leaves");
    }
    TlsReader leaves = r.vector();
    while (!leaves.empty()) {
        std::uint32_t leaf = leaves.u32();
        if (leaf >= tree.leafCount_) throw MlsError(MlsFault::Malformed, "secret tree: leaf outside the tree");
        LeafRatchets ratchets;
        for (Ratchet* ratchet : {&ratchets.handshake, &ratchets.application}) {
            ratchet->secret = leaves.opaque();
            ratchet->nextGeneration = leaves.u32();
            TlsReader keys = leaves.vector();
            while (!keys.empty()) {
                RatchetKey key = RatchetKey::decode(keys);
                ratchet->retained.emplace(key.generation, std::move(key));
            }
        }
        if (!tree.leaves_.emplace(leaf, std::move(ratchets)).second)
            throw MlsError(MlsFault::Malformed, "secret tree: leaf listed twice");
    }
    return tree;
}

}  // namespace tavik::mls
