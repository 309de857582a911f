#pragma once

#include <cstdint>

#include "mls/bytes.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

enum class PskType : std::uint8_t { External = 1, Resumption = 2 };
enum class ResumptionPskUsage : std::uint8_t { Application = 1, ReInit = 2, Branch = 3 };

// RFC 9420 section 8.4.
struct PreSharedKeyId {
    PskType type = PskType::External;
    Bytes pskId;                                                 // external
    ResumptionPskUsage usage = ResumptionPskUsage::Application;  // resumption
    Bytes pskGroupId;                                            // resumption
    std::uint64_t pskEpoch = 0;                                  // resumption
    Bytes pskNonce;

    void encode(TlsWriter& w) const;
    static PreSharedKeyId decode(TlsReader& r);
    bool operator==(const PreSharedKeyId&) const = default;
};

}  // namespace tavik::mls
