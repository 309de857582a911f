#include "mls/key_package.h"

namespace tavik::mls {

Bytes KeyPackage::toBeSigned() const {
    TlsWriter w;
    w.u16(version);
    w.u16(cipherSuite);
    w.opaque(initKey);
    leafNode.encode(w);
    encodeExtensions(w, extensions);
    return std::move(w).bytes();
}

void KeyPackage::sign(ByteView signaturePrivateKey) {
    signature = signWithLabel(signaturePrivateKey, "KeyPackageTBS", toBeSigned());
}

bool KeyPackage::verifySignature() const {
    return verifyWithLabel(leafNode.signatureKey, "KeyPackageTBS", toBeSigned(), signature);
}

Bytes KeyPackage::ref() const { return makeKeyPackageRef(tlsEncode(*this)); }

void KeyPackage::encode(TlsWriter& w) const {
    w.raw(toBeSigned());
    w.opaque(signature);
}

KeyPackage KeyPackage::decode(TlsReader& r) {
    KeyPackage k;
    k.version = r.u16();
    k.cipherSuite = r.u16();
    k.initKey = r.opaque();
    k.leafNode = LeafNode::decode(r);
    k.extensions = decodeExtensions(r);
    k.signature = r.opaque();
    return k;
}

}  // namespace tavik::mls
