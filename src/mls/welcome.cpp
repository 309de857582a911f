#include "mls/welcome.h"

#include "mls/crypto.h"

namespace tavik::mls {
namespace {

struct WelcomeKey {
    Bytes key;
    Bytes nonce;
};

WelcomeKey welcomeKey(ByteView welcomeSecret) {
    return {expandWithLabel(welcomeSecret, "key", {}, kKeyLength),
            expandWithLabel(welcomeSecret, "nonce", {}, kNonceLength)};
}

}  // namespace

void GroupSecrets::encode(TlsWriter& w) const {
    w.opaque(joinerSecret);
    w.optional(pathSecret);
    w.list(psks, [](TlsWriter& v, const PreSharedKeyId& id) { id.encode(v); });
}

GroupSecrets GroupSecrets::decode(TlsReader& r) {
    GroupSecrets g;
    g.joinerSecret = r.opaque();
    g.pathSecret = r.optional<PathSecret>();
    g.psks = r.list<PreSharedKeyId>([](TlsReader& v) { return PreSharedKeyId::decode(v); });
    return g;
}

void EncryptedGroupSecrets::encode(TlsWriter& w) const {
    w.opaque(newMember);
    encryptedGroupSecrets.encode(w);
}

EncryptedGroupSecrets EncryptedGroupSecrets::decode(TlsReader& r) {
    EncryptedGroupSecrets e;
    e.newMember = r.opaque();
    e.encryptedGroupSecrets = HpkeCiphertext::decode(r);
    return e;
}

Welcome Welcome::create(ByteView welcomeSecret, const GroupInfo& groupInfo) {
    WelcomeKey k = welcomeKey(welcomeSecret);
    Welcome w;
    w.cipherSuite = groupInfo.groupContext.cipherSuite;
    w.encryptedGroupInfo = crypto::aesGcmSeal(k.key, k.nonce, {}, tlsEncode(groupInfo));
    return w;
}

void Welcome::addMember(const KeyPackage& keyPackage, const GroupSecrets& groupSecrets) {
    EncryptedGroupSecrets entry;
    entry.newMember = keyPackage.ref();
    Bytes plaintext = tlsEncode(groupSecrets);
    entry.encryptedGroupSecrets = encryptWithLabel(keyPackage.initKey, "Welcome", encryptedGroupInfo, plaintext);
    secrets.push_back(std::move(entry));
}

const EncryptedGroupSecrets* Welcome::find(ByteView keyPackageRef) const {
    for (const auto& s : secrets) {
        if (constantTimeEqual(s.newMember, keyPackageRef)) return &s;
    }
    return nullptr;
}

GroupSecrets Welcome::decryptGroupSecrets(ByteView keyPackageRef, ByteView initPrivateKey) const {
    const EncryptedGroupSecrets* entry = find(keyPackageRef);
    if (entry == nullptr) throw MlsError(MlsFault::Invalid, "the Welcome holds no secrets for this key package");
    Bytes plaintext = decryptWithLabel(initPrivateKey, "Welcome", encryptedGroupInfo,
                                       entry->encryptedGroupSecrets.kemOutput, entry->encryptedGroupSecrets.ciphertext);
    return tlsDecode<GroupSecrets>(plaintext);
}

GroupInfo Welcome::decryptGroupInfo(ByteView welcomeSecret) const {
    WelcomeKey k = welcomeKey(welcomeSecret);
    Bytes plaintext = crypto::aesGcmOpen(k.key, k.nonce, {}, encryptedGroupInfo);
    return tlsDecode<GroupInfo>(plaintext);
}

void Welcome::encode(TlsWriter& w) const {
    w.u16(cipherSuite);
    w.list(secrets, [](TlsWriter& v, const EncryptedGroupSecrets& s) { s.encode(v); });
    w.opaque(encryptedGroupInfo);
}

Welcome Welcome::decode(TlsReader& r) {
    Welcome w;
    w.cipherSuite = r.u16();
    w.secrets = r.list<EncryptedGroupSecrets>([](TlsReader& v) { return EncryptedGroupSecrets::decode(v); });
    w.encryptedGroupInfo = r.opaque();
    return w;
}

}  // namespace tavik::mls
