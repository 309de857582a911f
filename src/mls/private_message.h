#pragma once

#include <cstdint>

#include "mls/bytes.h"
#include "mls/framed_content.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// RFC 9420 section 6.3.
struct PrivateMessage {
    Bytes groupId;
    std::uint64_t epoch = 0;
    ContentType contentType = ContentType::Application;
    Bytes authenticatedData;
    Bytes encryptedSenderData;
    Bytes ciphertext;

    void encode(TlsWriter& w) const;
    static PrivateMessage decode(TlsReader& r);
    bool operator==(const PrivateMessage&) const = default;
};

struct SenderData {
    std::uint32_t leafIndex = 0;
    std::uint32_t generation = 0;
    Bytes reuseGuard;  // 4 bytes

    void encode(TlsWriter& w) const;
    static SenderData decode(TlsReader& r);
};

}  // namespace tavik::mls
