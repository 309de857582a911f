#include "mls/mls_message.h"

#include <string>

namespace tavik::mls {

void MlsMessage::encode(TlsWriter& w) const {
    w.u16(version);
    w.u16(static_cast<std::uint16_t>(wireFormat()));
    std::visit([&](const auto& b) { b.encode(w); }, body);
}

MlsMessage MlsMessage::decode(TlsReader& r) {
    MlsMessage m;
    m.version = r.u16();
    if (m.version != kProtocolVersionMls10) {
        throw MlsError(MlsFault::Unsupported, "protocol version " + std::to_string(m.version) + " is not mls10");
    }
    std::uint16_t wire = r.u16();
    switch (wire) {
        case 1:
            m.body = PublicMessage::decode(r);
            break;
        case 2:
            m.body = PrivateMessage::decode(r);
            break;
        case 3:
            m.body = Welcome::decode(r);
            break;
        case 4:
            m.body = GroupInfo::decode(r);
            break;
        case 5:
            m.body = KeyPackage::decode(r);
            break;
        default:
            throw MlsError(MlsFault::Malformed, "unknown wire format " + std::to_string(wire));
    }
    return m;
}

}  // namespace tavik::mls
