#pragma once

#include <cstdint>
#include <variant>

#include "mls/framed_content.h"
#include "mls/group_info.h"
#include "mls/key_package.h"
#include "mls/private_message.h"
#include "mls/public_message.h"
#include "mls/tls_codec.h"
#include "mls/welcome.h"

namespace tavik::mls {

// The envelope every MLS object travels in (RFC 9420 section 6).
struct MlsMessage {
    std::uint16_t version = kProtocolVersionMls10;
    std::variant<PublicMessage, PrivateMessage, Welcome, GroupInfo, KeyPackage> body;

    WireFormat wireFormat() const { return static_cast<WireFormat>(body.index() + 1); }

    void encode(TlsWriter& w) const;
    // Only protocol version mls10 is read.
    static MlsMessage decode(TlsReader& r);
    bool operator==(const MlsMessage&) const = default;
};

}  // namespace tavik::mls
