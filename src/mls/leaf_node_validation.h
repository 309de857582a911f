#pragma once

#include <cstdint>
#include <optional>

#include "mls/bytes.h"
#include "mls/extension.h"
#include "mls/leaf_node.h"
#include "mls/ratchet_tree.h"
#include "mls/time_source.h"

namespace tavik::mls {

// struct { ExtensionType extension_types<V>; ProposalType proposal_types<V>;
//          CredentialType credential_types<V>; } RequiredCapabilities;
struct RequiredCapabilities {
    std::vector<std::uint16_t> extensionTypes;
    std::vector<std::uint16_t> proposalTypes;
    std::vector<std::uint16_t> credentialTypes;

    void encode(TlsWriter& w) const;
    static RequiredCapabilities decode(TlsReader& r);
};

// Where a leaf node is being checked (RFC 9420 section 7.3).
struct LeafNodeCheck {
    LeafNodeSource expectedSource = LeafNodeSource::KeyPackage;
    // Signature context for the Update and Commit sources.
    Bytes groupId;
    std::uint32_t leafIndex = 0;
    // The group's tree, for the uniqueness of keys and the credential types in
    // use; `replacing` names the leaf this node replaces (not compared with
    // itself). Without a tree those checks are skipped.
    const RatchetTree* tree = nullptr;
    std::optional<std::uint32_t> replacing;
    // The group context extensions, for required_capabilities.
    const ExtensionList* groupExtensions = nullptr;
    // Lifetime check for KeyPackage-sourced leaves; without a time source the
    // lifetime is not checked.
    TimeSource now;
    // Upper bound of not_after - not_before the application accepts (0: none).
    std::uint64_t maxLifetimeSeconds = 0;
};

// Throws MlsError: Authentication for a bad signature, Invalid for any other
// broken rule, each with a message naming the rule.
// Whether a capability list (versions, suites, extensions, proposals,
// credentials) names `value`.
bool capabilityListed(const std::vector<std::uint16_t>& list, std::uint16_t value);

void validateLeafNode(const LeafNode& leaf, const LeafNodeCheck& check);

// A whole tree received with a Welcome (RFC 9420 section 12.4.3.1): every
// leaf valid in place, unmerged leaves consistent, encryption keys unique,
// every parent node parent-hash valid.
void validateRatchetTree(const RatchetTree& tree, ByteView groupId, const ExtensionList* groupExtensions,
                         const TimeSource& now);

}  // namespace tavik::mls
