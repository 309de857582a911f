#pragma once

#include <cstdint>
#include <vector>

#include "mls/bytes.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

constexpr std::uint16_t kCredentialBasic = 1;
constexpr std::uint16_t kCredentialX509 = 2;

// RFC 9420 section 5.3. Only the two registered types can be decoded: their
// bodies carry no length of their own, so an unknown type cannot be skipped.
struct Credential {
    std::uint16_t type = kCredentialBasic;
    Bytes identity;                   // basic
    std::vector<Bytes> certificates;  // x509, each cert_data

    static Credential basic(Bytes identity);

    void encode(TlsWriter& w) const;
    static Credential decode(TlsReader& r);
    bool operator==(const Credential&) const = default;
};

}  // namespace tavik::mls
