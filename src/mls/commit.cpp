#include "mls/commit.h"

#include <string>

namespace tavik::mls {

void ProposalOrRef::encode(TlsWriter& w) const {
    if (const auto* p = std::get_if<Proposal>(&value)) {
        w.u8(1);
        p->encode(w);
    } else {
        w.u8(2);
        w.opaque(std::get<ProposalRef>(value).value);
    }
}

ProposalOrRef ProposalOrRef::decode(TlsReader& r) {
    std::uint8_t type = r.u8();
    if (type == 1) return {Proposal::decode(r)};
    if (type == 2) return {ProposalRef{r.opaque()}};
    throw MlsError(MlsFault::Malformed, "unknown proposal-or-reference type " + std::to_string(type));
}

void UpdatePathNode::encode(TlsWriter& w) const {
    w.opaque(encryptionKey);
    w.list(encryptedPathSecret, [](TlsWriter& v, const HpkeCiphertext& c) { c.encode(v); });
}

UpdatePathNode UpdatePathNode::decode(TlsReader& r) {
    UpdatePathNode n;
    n.encryptionKey = r.opaque();
    n.encryptedPathSecret = r.list<HpkeCiphertext>([](TlsReader& v) { return HpkeCiphertext::decode(v); });
    return n;
}

void UpdatePath::encode(TlsWriter& w) const {
    leafNode.encode(w);
    w.list(nodes, [](TlsWriter& v, const UpdatePathNode& n) { n.encode(v); });
}

UpdatePath UpdatePath::decode(TlsReader& r) {
    UpdatePath p;
    p.leafNode = LeafNode::decode(r);
    p.nodes = r.list<UpdatePathNode>([](TlsReader& v) { return UpdatePathNode::decode(v); });
    return p;
}

void Commit::encode(TlsWriter& w) const {
    w.list(proposals, [](TlsWriter& v, const ProposalOrRef& p) { p.encode(v); });
    w.optional(path);
}

Commit Commit::decode(TlsReader& r) {
    Commit c;
    c.proposals = r.list<ProposalOrRef>([](TlsReader& v) { return ProposalOrRef::decode(v); });
    c.path = r.optional<UpdatePath>();
    return c;
}

}  // namespace tavik::mls
