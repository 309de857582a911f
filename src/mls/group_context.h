#pragma once

#include <cstdint>

#include "mls/bytes.h"
#include "mls/cipher_suite.h"
#include "mls/extension.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// RFC 9420 section 8.1.
struct GroupContext {
    std::uint16_t version = kProtocolVersionMls10;
    std::uint16_t cipherSuite = kCipherSuite;
    Bytes groupId;
    std::uint64_t epoch = 0;
    Bytes treeHash;
    Bytes confirmedTranscriptHash;
    ExtensionList extensions;

    void encode(TlsWriter& w) const;
    static GroupContext decode(TlsReader& r);
    bool operator==(const GroupContext&) const = default;
};

}  // namespace tavik::mls
