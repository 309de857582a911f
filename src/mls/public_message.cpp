#include "mls/public_message.h"

namespace tavik::mls {

void PublicMessage::encode(TlsWriter& w) const {
    content.encode(w);
    auth.encode(w, content.contentType());
    if (content.sender.type == SenderType::Member) w.opaque(membershipTag);
}

PublicMessage PublicMessage::decode(TlsReader& r) {
    PublicMessage m;
    m.content = FramedContent::decode(r);
    m.auth = FramedContentAuthData::decode(r, m.content.contentType());
    if (m.content.sender.type == SenderType::Member) m.membershipTag = r.opaque();
    return m;
}

}  // namespace tavik::mls
