#include "mls/pre_shared_key_id.h"

#include <string>

namespace tavik::mls {

void PreSharedKeyId::encode(TlsWriter& w) const {
    w.u8(static_cast<std::uint8_t>(type));
    if (type == PskType::External) {
        w.opaque(pskId);
    } else {
        w.u8(static_cast<std::uint8_t>(usage));
        w.opaque(pskGroupId);
        w.u64(pskEpoch);
    }
    w.opaque(pskNonce);
}

PreSharedKeyId PreSharedKeyId::decode(TlsReader& r) {
    PreSharedKeyId id;
    std::uint8_t type = r.u8();
    if (type == 1) {
        id.type = PskType::External;
        id.pskId = r.opaque();
    } else if (type == 2) {
        id.type = PskType::Resumption;
        std::uint8_t usage = r.u8();
        if (usage < 1 || usage > 3)
            throw MlsError(MlsFault::Malformed, "unknown resumption PSK usage " + std::to_string(usage));
        id.usage = static_cast<ResumptionPskUsage>(usage);
        id.pskGroupId = r.opaque();
        id.pskEpoch = r.u64();
    } else {
        throw MlsError(MlsFault::Malformed, "unknown PSK type " + std::to_string(type));
    }
    id.pskNonce = r.opaque();
    return id;
}

}  // namespace tavik::mls
