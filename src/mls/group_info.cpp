#include "mls/group_info.h"

#include "mls/cipher_suite.h"

namespace tavik::mls {

Bytes GroupInfo::toBeSigned() const {
    TlsWriter w;
    groupContext.encode(w);
    encodeExtensions(w, extensions);
    w.opaque(confirmationTag);
    w.u32(signer);
    return std::move(w).bytes();
}

void GroupInfo::sign(ByteView signaturePrivateKey) {
    signature = signWithLabel(signaturePrivateKey, "GroupInfoTBS", toBeSigned());
}

bool GroupInfo::verifySignature(ByteView signerPublicKey) const {
    return verifyWithLabel(signerPublicKey, "GroupInfoTBS", toBeSigned(), signature);
}

void GroupInfo::encode(TlsWriter& w) const {
    w.raw(toBeSigned());
    w.opaque(signature);
}

GroupInfo GroupInfo::decode(TlsReader& r) {
    GroupInfo g;
    g.groupContext = GroupContext::decode(r);
    g.extensions = decodeExtensions(r);
    g.confirmationTag = r.opaque();
    g.signer = r.u32();
    g.signature = r.opaque();
    return g;
}

}  // namespace tavik::mls
