#pragma once

#include <cstdint>
#include <variant>

#include "mls/bytes.h"
#include "mls/extension.h"
#include "mls/key_package.h"
#include "mls/leaf_node.h"
#include "mls/pre_shared_key_id.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

constexpr std::uint16_t kProposalAdd = 1;
constexpr std::uint16_t kProposalUpdate = 2;
constexpr std::uint16_t kProposalRemove = 3;
constexpr std::uint16_t kProposalPsk = 4;
constexpr std::uint16_t kProposalReInit = 5;
constexpr std::uint16_t kProposalExternalInit = 6;
constexpr std::uint16_t kProposalGroupContextExtensions = 7;

struct AddProposal {
    KeyPackage keyPackage;
    bool operator==(const AddProposal&) const = default;
};
struct UpdateProposal {
    LeafNode leafNode;
    bool operator==(const UpdateProposal&) const = default;
};
struct RemoveProposal {
    std::uint32_t removed = 0;
    bool operator==(const RemoveProposal&) const = default;
};
struct PreSharedKeyProposal {
    PreSharedKeyId psk;
    bool operator==(const PreSharedKeyProposal&) const = default;
};
struct ReInitProposal {
    Bytes groupId;
    std::uint16_t version = 0;
    std::uint16_t cipherSuite = 0;
    ExtensionList extensions;
    bool operator==(const ReInitProposal&) const = default;
};
struct ExternalInitProposal {
    Bytes kemOutput;
    bool operator==(const ExternalInitProposal&) const = default;
};
struct GroupContextExtensionsProposal {
    ExtensionList extensions;
    bool operator==(const GroupContextExtensionsProposal&) const = default;
};

// RFC 9420 section 12.1. Proposal types beyond the seven defined ones have no
// self-delimiting body, so they cannot be decoded and are refused.
struct Proposal {
    std::variant<AddProposal, UpdateProposal, RemoveProposal, PreSharedKeyProposal, ReInitProposal,
                 ExternalInitProposal, GroupContextExtensionsProposal>
        content;

    std::uint16_t type() const;

    void encode(TlsWriter& w) const;
    static Proposal decode(TlsReader& r);
    bool operator==(const Proposal&) const = default;
};

}  // namespace tavik::mls
