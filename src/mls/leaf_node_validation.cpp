#include "mls/leaf_node_validation.h"

#include <algorithm>
#include <set>
#include <string>

#include "mls/cipher_suite.h"
#include "mls/proposal.h"
#include "mls/tree_math.h"

namespace tavik::mls {
namespace {

[[noreturn]] void invalid(const std::string& message) { throw MlsError(MlsFault::Invalid, "leaf node: " + message); }

const char* sourceName(LeafNodeSource s) {
    switch (s) {
        case LeafNodeSource::KeyPackage:
            return "key_package";
        case LeafNodeSource::Update:
            return "update";
        case LeafNodeSource::Commit:
            return "commit";
    }
    return "?";
}

void encodeU16s(TlsWriter& w, const std::vector<std::uint16_t>& values) {
    w.list(values, [](TlsWriter& v, std::uint16_t x) { v.u16(x); });
}

std::vector<std::uint16_t> decodeU16s(TlsReader& r) {
    return r.list<std::uint16_t>([](TlsReader& v) { return v.u16(); });
}

}  // namespace

bool capabilityListed(const std::vector<std::uint16_t>& list, std::uint16_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void RequiredCapabilities::encode(TlsWriter& w) const {
    encodeU16s(w, extensionTypes);
    encodeU16s(w, proposalTypes);
    encodeU16s(w, credentialTypes);
}

RequiredCapabilities RequiredCapabilities::decode(TlsReader& r) {
    RequiredCapabilities c;
    c.extensionTypes = decodeU16s(r);
    c.proposalTypes = decodeU16s(r);
    c.credentialTypes = decodeU16s(r);
    return c;
}

void validateLeafNode(const LeafNode& leaf, const LeafNodeCheck& check) {
    if (leaf.source != check.expectedSource) {
        invalid(std::string("source is ") + sourceName(leaf.source) + ", expected " + sourceName(check.expectedSource));
    }
    if (!leaf.verifySignature(check.groupId, check.leafIndex)) {
        throw MlsError(MlsFault::Authentication, "leaf node: signature does not verify");
    }
    const Capabilities& caps = leaf.capabilities;
    if (!capabilityListed(caps.versions, kProtocolVersionMls10)) invalid("capabilities lack protocol version mls10");
    if (!capabilityListed(caps.cipherSuites, kCipherSuite)) invalid("capabilities lack the group's cipher suite");
    if (!capabilityListed(caps.credentials, leaf.credential.type)) invalid("capabilities lack its own credential type");
    if (hasDuplicateExtensionTypes(leaf.extensions)) invalid("an extension type appears twice");
    for (const auto& e : leaf.extensions) {
        if (!isDefaultExtensionType(e.type) && !capabilityListed(caps.extensions, e.type)) {
            invalid("extension " + std::to_string(e.type) + " is not in its capabilities");
        }
    }

    if (check.groupExtensions != nullptr) {
        if (const Extension* required = findExtension(*check.groupExtensions, kExtensionRequiredCapabilities)) {
            auto req = tlsDecode<RequiredCapabilities>(required->data);
            for (std::uint16_t t : req.extensionTypes) {
                if (!isDefaultExtensionType(t) && !capabilityListed(caps.extensions, t))
                    invalid("lacks required extension " + std::to_string(t));
            }
            for (std::uint16_t t : req.proposalTypes) {
                if (t > kProposalGroupContextExtensions && !capabilityListed(caps.proposals, t))
                    invalid("lacks required proposal " + std::to_string(t));
            }
            for (std::uint16_t t : req.credentialTypes) {
                if (!capabilityListed(caps.credentials, t)) invalid("lacks required credential type " + std::to_string(t));
            }
        }
    }

    if (leaf.source == LeafNodeSource::KeyPackage) {
        if (leaf.lifetime.notBefore > leaf.lifetime.notAfter) invalid("lifetime ends before it starts");
        if (check.maxLifetimeSeconds != 0 &&
            leaf.lifetime.notAfter - leaf.lifetime.notBefore > check.maxLifetimeSeconds) {
            invalid("lifetime longer than accepted");
        }
        if (check.now) {
            std::uint64_t now = check.now();
            if (now < leaf.lifetime.notBefore) invalid("lifetime has not started");
            if (now > leaf.lifetime.notAfter) invalid("lifetime has expired");
        }
    }

    if (check.tree != nullptr) {
        for (std::uint32_t other : check.tree->occupiedLeaves()) {
            if (check.replacing && other == *check.replacing) continue;
            const LeafNode* member = check.tree->leafNode(other);
            if (member->signatureKey == leaf.signatureKey)
                invalid("signature key already used by leaf " + std::to_string(other));
            if (member->encryptionKey == leaf.encryptionKey)
                invalid("encryption key already used by leaf " + std::to_string(other));
            if (!capabilityListed(member->capabilities.credentials, leaf.credential.type)) {
                invalid("credential type not supported by leaf " + std::to_string(other));
            }
            if (!capabilityListed(caps.credentials, member->credential.type)) {
                invalid("does not support the credential type of leaf " + std::to_string(other));
            }
        }
        if (check.replacing) {
            const LeafNode* old = check.tree->leafNode(*check.replacing);
            if (old != nullptr && leaf.source == LeafNodeSource::Update && old->encryptionKey == leaf.encryptionKey) {
                invalid("update keeps the old encryption key");
            }
        }
    }
}

void validateRatchetTree(const RatchetTree& tree, ByteView groupId, const ExtensionList* groupExtensions,
                         const TimeSource& now) {
    if (tree.empty()) throw MlsError(MlsFault::Invalid, "ratchet tree is empty");
    std::set<Bytes> encryptionKeys;
    for (std::uint32_t index = 0; index < tree.width(); ++index) {
        const auto& node = tree.node(index);
        if (!node) continue;
        if (!encryptionKeys.insert(node->encryptionKey()).second) {
            throw MlsError(MlsFault::Invalid,
                           "ratchet tree: encryption key of node " + std::to_string(index) + " is not unique");
        }
    }
    for (std::uint32_t leafIndex : tree.occupiedLeaves()) {
        const LeafNode* leaf = tree.leafNode(leafIndex);
        LeafNodeCheck check;
        check.expectedSource = leaf->source;  // any source may sit in a tree
        check.groupId = toBytes(groupId);
        check.leafIndex = leafIndex;
        check.tree = &tree;
        check.replacing = leafIndex;
        check.groupExtensions = groupExtensions;
        check.now = now;
        validateLeafNode(*leaf, check);
    }
    for (std::uint32_t index = 1; index < tree.width(); index += 2) {
        const ParentNode* parent = tree.parentNode(index);
        if (parent == nullptr) continue;
        const auto& unmerged = parent->unmergedLeaves;
        if (!std::is_sorted(unmerged.begin(), unmerged.end()) ||
            std::adjacent_find(unmerged.begin(), unmerged.end()) != unmerged.end()) {
            throw MlsError(MlsFault::Invalid, "ratchet tree: unmerged leaves of node " + std::to_string(index) +
                                                  " are not in ascending order");
        }
        for (std::uint32_t leaf : unmerged) {
            std::uint32_t leafNodeIndex = tree_math::leafToNode(leaf);
            if (leafNodeIndex >= tree.width() || tree.leafNode(leaf) == nullptr ||
                !tree_math::inSubtree(leafNodeIndex, index)) {
                throw MlsError(MlsFault::Invalid,
                               "ratchet tree: node " + std::to_string(index) + " lists an impossible unmerged leaf");
            }
            // A leaf unmerged at a node is also unmerged at every non-blank node
            // between it and that node.
            for (std::uint32_t between : tree_math::directPath(leafNodeIndex, tree.leafCount())) {
                if (between == index) break;
                const ParentNode* mid = tree.parentNode(between);
                if (mid != nullptr &&
                    !std::binary_search(mid->unmergedLeaves.begin(), mid->unmergedLeaves.end(), leaf)) {
                    throw MlsError(MlsFault::Invalid, "ratchet tree: unmerged leaf " + std::to_string(leaf) +
                                                          " missing below node " + std::to_string(index));
                }
            }
        }
    }
    if (!tree.parentHashesValid())
        throw MlsError(MlsFault::Authentication, "ratchet tree: parent hashes do not verify");
}

}  // namespace tavik::mls
