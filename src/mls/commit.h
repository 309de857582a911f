#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "mls/bytes.h"
#include "mls/cipher_suite.h"
#include "mls/leaf_node.h"
#include "mls/proposal.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

struct ProposalRef {
    Bytes value;
    bool operator==(const ProposalRef&) const = default;
};

struct ProposalOrRef {
    std::variant<Proposal, ProposalRef> value;

    void encode(TlsWriter& w) const;
    static ProposalOrRef decode(TlsReader& r);
    bool operator==(const ProposalOrRef&) const = default;
};

struct UpdatePathNode {
    Bytes encryptionKey;
    std::vector<HpkeCiphertext> encryptedPathSecret;

    void encode(TlsWriter& w) const;
    static UpdatePathNode decode(TlsReader& r);
    bool operator==(const UpdatePathNode&) const = default;
};

// RFC 9420 section 7.6.
struct UpdatePath {
    LeafNode leafNode;
    std::vector<UpdatePathNode> nodes;

    void encode(TlsWriter& w) const;
    static UpdatePath decode(TlsReader& r);
    bool operator==(const UpdatePath&) const = default;
};

// RFC 9420 section 12.4.
struct Commit {
    std::vector<ProposalOrRef> proposals;
    std::optional<UpdatePath> path;

    void encode(TlsWriter& w) const;
    static Commit decode(TlsReader& r);
    bool operator==(const Commit&) const = default;
};

}  // namespace tavik::mls
