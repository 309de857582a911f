#pragma once

#include <cstdint>

#include "mls/bytes.h"
#include "mls/extension.h"
#include "mls/group_context.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// RFC 9420 section 12.4.3.
struct GroupInfo {
    GroupContext groupContext;
    ExtensionList extensions;
    Bytes confirmationTag;
    std::uint32_t signer = 0;
    Bytes signature;

    Bytes toBeSigned() const;
    void sign(ByteView signaturePrivateKey);
    bool verifySignature(ByteView signerPublicKey) const;

    void encode(TlsWriter& w) const;
    static GroupInfo decode(TlsReader& r);
    bool operator==(const GroupInfo&) const = default;
};

}  // namespace tavik::mls
