#include "mls/proposal.h"

#include <string>

namespace tavik::mls {

std::uint16_t Proposal::type() const { return static_cast<std::uint16_t>(content.index() + 1); }

void Proposal::encode(TlsWriter& w) const {
    w.u16(type());
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, AddProposal>) {
                p.keyPackage.encode(w);
            } else if constexpr (std::is_same_v<T, UpdateProposal>) {
                p.leafNode.encode(w);
            } else if constexpr (std::is_same_v<T, RemoveProposal>) {
                w.u32(p.removed);
            } else if constexpr (std::is_same_v<T, PreSharedKeyProposal>) {
                p.psk.encode(w);
            } else if constexpr (std::is_same_v<T, ReInitProposal>) {
                w.opaque(p.groupId);
                w.u16(p.version);
                w.u16(p.cipherSuite);
                encodeExtensions(w, p.extensions);
            } else if constexpr (std::is_same_v<T, ExternalInitProposal>) {
                w.opaque(p.kemOutput);
            } else {
                encodeExtensions(w, p.extensions);
            }
        },
        content);
}

Proposal Proposal::decode(TlsReader& r) {
    std::uint16_t type = r.u16();
    switch (type) {
        case kProposalAdd:
            return {AddProposal{KeyPackage::decode(r)}};
        case kProposalUpdate:
            return {UpdateProposal{LeafNode::decode(r)}};
        case kProposalRemove:
            return {RemoveProposal{r.u32()}};
        case kProposalPsk:
            return {PreSharedKeyProposal{PreSharedKeyId::decode(r)}};
        case kProposalReInit: {
            ReInitProposal p;
            p.groupId = r.opaque();
            p.version = r.u16();
            p.cipherSuite = r.u16();
            p.extensions = decodeExtensions(r);
            return {std::move(p)};
        }
        case kProposalExternalInit:
            return {ExternalInitProposal{r.opaque()}};
        case kProposalGroupContextExtensions:
            return {GroupContextExtensionsProposal{decodeExtensions(r)}};
        default:
            throw MlsError(MlsFault::Unsupported, "unknown proposal type " + std::to_string(type));
    }
}

}  // namespace tavik::mls
