#include "mls/cipher_suite.h"

#include <string>

#include "mls/crypto.h"
#include "mls/hpke.h"

namespace tavik::mls {
namespace {

Bytes mlsLabel(ByteView label) {
    Bytes out = toBytes("MLS 1.0 ");
    out.insert(out.end(), label.begin(), label.end());
    return out;
}

Bytes mlsLabel(std::string_view label) {
    return mlsLabel(ByteView(reinterpret_cast<const std::uint8_t*>(label.data()), label.size()));
}

// struct { opaque label<V>; opaque content<V>; } — the shape shared by
// SignContent and EncryptContext.
Bytes labeledContent(std::string_view label, ByteView content) {
    TlsWriter w;
    w.opaque(mlsLabel(label));
    w.opaque(content);
    return std::move(w).bytes();
}

}  // namespace

void HpkeCiphertext::encode(TlsWriter& w) const {
    w.opaque(kemOutput);
    w.opaque(ciphertext);
}

HpkeCiphertext HpkeCiphertext::decode(TlsReader& r) {
    HpkeCiphertext c;
    c.kemOutput = r.opaque();
    c.ciphertext = r.opaque();
    return c;
}

Bytes expandWithLabel(ByteView secret, std::string_view label, ByteView context, std::size_t length) {
    return expandWithLabel(secret, ByteView(reinterpret_cast<const std::uint8_t*>(label.data()), label.size()), context,
                           length);
}

Bytes expandWithLabel(ByteView secret, ByteView label, ByteView context, std::size_t length) {
    TlsWriter w;
    w.u16(static_cast<std::uint16_t>(length));
    w.opaque(mlsLabel(label));
    w.opaque(context);
    return crypto::hkdfExpand(secret, w.bytes(), length);
}

Bytes deriveSecret(ByteView secret, std::string_view label) { return expandWithLabel(secret, label, {}, kHashLength); }

Bytes deriveSecret(ByteView secret, ByteView label) { return expandWithLabel(secret, label, {}, kHashLength); }

Bytes deriveTreeSecret(ByteView secret, std::string_view label, std::uint32_t generation, std::size_t length) {
    TlsWriter w;
    w.u32(generation);
    return expandWithLabel(secret, label, w.bytes(), length);
}

Bytes refHash(std::string_view label, ByteView value) {
    TlsWriter w;
    w.opaque(toBytes(label));
    w.opaque(value);
    return crypto::sha256(w.bytes());
}

Bytes makeKeyPackageRef(ByteView encodedKeyPackage) {
    return refHash("MLS 1.0 KeyPackage Reference", encodedKeyPackage);
}

Bytes makeProposalRef(ByteView encodedAuthenticatedContent) {
    return refHash("MLS 1.0 Proposal Reference", encodedAuthenticatedContent);
}

Bytes signWithLabel(ByteView signaturePrivateKey, std::string_view label, ByteView content) {
    return crypto::ed25519Sign(signaturePrivateKey, labeledContent(label, content));
}

bool verifyWithLabel(ByteView signaturePublicKey, std::string_view label, ByteView content, ByteView signature) {
    return crypto::ed25519Verify(signaturePublicKey, labeledContent(label, content), signature);
}

HpkeCiphertext encryptWithLabel(ByteView publicKey, std::string_view label, ByteView context, ByteView plaintext) {
    hpke::Sealed sealed = hpke::sealBase(publicKey, labeledContent(label, context), {}, plaintext);
    return {std::move(sealed.enc), std::move(sealed.ciphertext)};
}

Bytes decryptWithLabel(ByteView privateKey, std::string_view label, ByteView context, ByteView kemOutput,
                       ByteView ciphertext) {
    return hpke::openBase(kemOutput, privateKey, labeledContent(label, context), {}, ciphertext);
}

Bytes mac(ByteView key, ByteView data) { return crypto::hmacSha256(key, data); }

bool verifyMac(ByteView key, ByteView data, ByteView tag) { return constantTimeEqual(mac(key, data), tag); }

}  // namespace tavik::mls
