#pragma once

#include <cstdint>

#include "mls/bytes.h"
#include "mls/cipher_suite.h"
#include "mls/extension.h"
#include "mls/leaf_node.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// RFC 9420 section 10.
struct KeyPackage {
    std::uint16_t version = kProtocolVersionMls10;
    std::uint16_t cipherSuite = kCipherSuite;
    Bytes initKey;
    LeafNode leafNode;
    ExtensionList extensions;
    Bytes signature;

    Bytes toBeSigned() const;
    void sign(ByteView signaturePrivateKey);
    bool verifySignature() const;
    // KeyPackageRef: the reference a Welcome uses to name this package.
    Bytes ref() const;

    void encode(TlsWriter& w) const;
    static KeyPackage decode(TlsReader& r);
    bool operator==(const KeyPackage&) const = default;
};

}  // namespace tavik::mls
