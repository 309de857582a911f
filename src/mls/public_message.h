#pragma once

#include "mls/bytes.h"
#include "mls/framed_content.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// RFC 9420 section 6.2. The membership tag is present exactly for member
// senders.
struct PublicMessage {
    FramedContent content;
    FramedContentAuthData auth;
    Bytes membershipTag;

    void encode(TlsWriter& w) const;
    static PublicMessage decode(TlsReader& r);
    bool operator==(const PublicMessage&) const = default;
};

}  // namespace tavik::mls
