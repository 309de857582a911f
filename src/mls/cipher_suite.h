#pragma once

#include <cstdint>
#include <string_view>

#include "mls/bytes.h"
#include "mls/tls_codec.h"

// The MLS-level operations of RFC 9420 section 5 and 8 over cipher suite 1
// (MLS_128_DHKEMX25519_AES128GCM_SHA256_Ed25519), the only suite we speak.
namespace tavik::mls {

constexpr std::uint16_t kProtocolVersionMls10 = 1;
constexpr std::uint16_t kCipherSuite = 0x0001;
constexpr std::size_t kHashLength = 32;   // KDF.Nh
constexpr std::size_t kKeyLength = 16;    // AEAD.Nk
constexpr std::size_t kNonceLength = 12;  // AEAD.Nn

struct HpkeCiphertext {
    Bytes kemOutput;
    Bytes ciphertext;

    void encode(TlsWriter& w) const;
    static HpkeCiphertext decode(TlsReader& r);
    bool operator==(const HpkeCiphertext&) const = default;
};

Bytes expandWithLabel(ByteView secret, std::string_view label, ByteView context, std::size_t length);
// Labels are bytes, not necessarily text (exporter labels are chosen by the
// application).
Bytes expandWithLabel(ByteView secret, ByteView label, ByteView context, std::size_t length);
Bytes deriveSecret(ByteView secret, std::string_view label);
Bytes deriveSecret(ByteView secret, ByteView label);
Bytes deriveTreeSecret(ByteView secret, std::string_view label, std::uint32_t generation, std::size_t length);
// RefHash(label, value); the label is used as given (no "MLS 1.0 " prefix).
Bytes refHash(std::string_view label, ByteView value);
Bytes makeKeyPackageRef(ByteView encodedKeyPackage);
Bytes makeProposalRef(ByteView encodedAuthenticatedContent);

Bytes signWithLabel(ByteView signaturePrivateKey, std::string_view label, ByteView content);
bool verifyWithLabel(ByteView signaturePublicKey, std::string_view label, ByteView content, ByteView signature);

HpkeCiphertext encryptWithLabel(ByteView publicKey, std::string_view label, ByteView context, ByteView plaintext);
// Throws MlsError(Authentication) when the ciphertext does not open.
Bytes decryptWithLabel(ByteView privateKey, std::string_view label, ByteView context, ByteView kemOutput,
                       ByteView ciphertext);

Bytes mac(ByteView key, ByteView data);
bool verifyMac(ByteView key, ByteView data, ByteView tag);

}  // namespace tavik::mls
