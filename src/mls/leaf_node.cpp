#include "mls/leaf_node.h"

#include <string>

#include "mls/cipher_suite.h"

namespace tavik::mls {
namespace {

void encodeU16List(TlsWriter& w, const std::vector<std::uint16_t>& values) {
    w.list(values, [](TlsWriter& v, std::uint16_t x) { v.u16(x); });
}

std::vector<std::uint16_t> decodeU16List(TlsReader& r) {
    return r.list<std::uint16_t>([](TlsReader& v) { return v.u16(); });
}

}  // namespace

void Capabilities::encode(TlsWriter& w) const {
    encodeU16List(w, versions);
    encodeU16List(w, cipherSuites);
    encodeU16List(w, extensions);
    encodeU16List(w, proposals);
    encodeU16List(w, credentials);
}

Capabilities Capabilities::decode(TlsReader& r) {
    Capabilities c;
    c.versions = decodeU16List(r);
    c.cipherSuites = decodeU16List(r);
    c.extensions = decodeU16List(r);
    c.proposals = decodeU16List(r);
    c.credentials = decodeU16List(r);
    return c;
}

void Lifetime::encode(TlsWriter& w) const {
    w.u64(notBefore);
    w.u64(notAfter);
}

Lifetime Lifetime::decode(TlsReader& r) {
    Lifetime l;
    l.notBefore = r.u64();
    l.notAfter = r.u64();
    return l;
}

void LeafNode::encodeContent(TlsWriter& w) const {
    w.opaque(encryptionKey);
    w.opaque(signatureKey);
    credential.encode(w);
    capabilities.encode(w);
    w.u8(static_cast<std::uint8_t>(source));
    switch (source) {
        case LeafNodeSource::KeyPackage:
            lifetime.encode(w);
            break;
        case LeafNodeSource::Update:
            break;
        case LeafNodeSource::Commit:
            w.opaque(parentHash);
            break;
    }
    encodeExtensions(w, extensions);
}

Bytes LeafNode::toBeSigned(ByteView groupId, std::uint32_t leafIndex) const {
    TlsWriter w;
    encodeContent(w);
    if (source != LeafNodeSource::KeyPackage) {
        w.opaque(groupId);
        w.u32(leafIndex);
    }
    return std::move(w).bytes();
}

void LeafNode::sign(ByteView signaturePrivateKey, ByteView groupId, std::uint32_t leafIndex) {
    signature = signWithLabel(signaturePrivateKey, "LeafNodeTBS", toBeSigned(groupId, leafIndex));
}

bool LeafNode::verifySignature(ByteView groupId, std::uint32_t leafIndex) const {
    return verifyWithLabel(signatureKey, "LeafNodeTBS", toBeSigned(groupId, leafIndex), signature);
}

void LeafNode::encode(TlsWriter& w) const {
    encodeContent(w);
    w.opaque(signature);
}

LeafNode LeafNode::decode(TlsReader& r) {
    LeafNode n;
    n.encryptionKey = r.opaque();
    n.signatureKey = r.opaque();
    n.credential = Credential::decode(r);
    n.capabilities = Capabilities::decode(r);
    std::uint8_t source = r.u8();
    switch (source) {
        case 1:
            n.source = LeafNodeSource::KeyPackage;
            n.lifetime = Lifetime::decode(r);
            break;
        case 2:
            n.source = LeafNodeSource::Update;
            break;
        case 3:
            n.source = LeafNodeSource::Commit;
            n.parentHash = r.opaque();
            break;
        default:
            throw MlsError(MlsFault::Malformed, "unknown leaf node source " + std::to_string(source));
    }
    n.extensions = decodeExtensions(r);
    n.signature = r.opaque();
    return n;
}

}  // namespace tavik::mls
