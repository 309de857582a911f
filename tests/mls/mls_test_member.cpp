#include "mls_test_member.h"

#include "mls/cipher_suite.h"
#include "mls/crypto.h"

namespace tavik::mls::test {

TestMember makeMember(const std::string& identity, std::uint64_t notBefore, std::uint64_t notAfter) {
    TestMember m;
    m.identity = identity;
    m.signaturePrivate = crypto::randomBytes(32);
    m.signaturePublic = crypto::ed25519PublicKey(m.signaturePrivate);
    m.encryption = hpke::generateKeyPair();
    m.init = hpke::generateKeyPair();

    LeafNode& leaf = m.keyPackage.leafNode;
    leaf.encryptionKey = m.encryption.publicKey;
    leaf.signatureKey = m.signaturePublic;
    leaf.credential = Credential::basic(toBytes(identity));
    leaf.capabilities.versions = {kProtocolVersionMls10};
    leaf.capabilities.cipherSuites = {0x0001, 0x0002, 0x0003};
    leaf.capabilities.credentials = {kCredentialBasic};
    leaf.source = LeafNodeSource::KeyPackage;
    leaf.lifetime = {notBefore, notAfter};
    leaf.sign(m.signaturePrivate);
    m.keyPackage.initKey = m.init.publicKey;
    m.keyPackage.sign(m.signaturePrivate);
    return m;
}

}  // namespace tavik::mls::test
