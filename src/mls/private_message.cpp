#include "mls/private_message.h"

namespace tavik::mls {

void PrivateMessage::encode(TlsWriter& w) const {
    w.opaque(groupId);
    w.u64(epoch);
    w.u8(static_cast<std::uint8_t>(contentType));
    w.opaque(authenticatedData);
    w.opaque(encryptedSenderData);
    w.opaque(ciphertext);
}

PrivateMessage PrivateMessage::decode(TlsReader& r) {
    PrivateMessage m;
    m.groupId = r.opaque();
    m.epoch = r.u64();
    m.contentType = decodeContentType(r.u8());
    m.authenticatedData = r.opaque();
    m.encryptedSenderData = r.opaque();
    m.ciphertext = r.opaque();
    return m;
}

void SenderData::encode(TlsWriter& w) const {
    w.u32(leafIndex);
    w.u32(generation);
    w.raw(reuseGuard);
}

SenderData SenderData::decode(TlsReader& r) {
    SenderData s;
    s.leafIndex = r.u32();
    s.generation = r.u32();
    s.reuseGuard = r.raw(4);
    return s;
}

}  // namespace tavik::mls
