#include "mls/credential.h"

#include <string>

namespace tavik::mls {

Credential Credential::basic(Bytes identity) {
    Credential c;
    c.type = kCredentialBasic;
    c.identity = std::move(identity);
    return c;
}

void Credential::encode(TlsWriter& w) const {
    w.u16(type);
    switch (type) {
        case kCredentialBasic:
            w.opaque(identity);
            break;
        case kCredentialX509:
            w.list(certificates, [](TlsWriter& v, const Bytes& cert) { v.opaque(cert); });
            break;
        default:
            throw MlsError(MlsFault::Unsupported, "credential type " + std::to_string(type) + " cannot be encoded");
    }
}

Credential Credential::decode(TlsReader& r) {
    Credential c;
    c.type = r.u16();
    switch (c.type) {
        case kCredentialBasic:
            c.identity = r.opaque();
            break;
        case kCredentialX509:
            c.certificates = r.list<Bytes>([](TlsReader& v) { return v.opaque(); });
            break;
        default:
            throw MlsError(MlsFault::Unsupported, "unknown credential type " + std::to_string(c.type));
    }
    return c;
}

}  // namespace tavik::mls
