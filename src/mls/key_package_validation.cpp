#include "mls/key_package_validation.h"

#include "mls/leaf_node_validation.h"

namespace tavik::mls {

void validateKeyPackage(const KeyPackage& keyPackage, const TimeSource& now, std::uint64_t maxLifetimeSeconds) {
    if (keyPackage.version != kProtocolVersionMls10)
        throw MlsError(MlsFault::Invalid, "key package: protocol version is not mls10");
    if (keyPackage.cipherSuite != kCipherSuite)
        throw MlsError(MlsFault::Invalid, "key package: cipher suite is not the group's");
    if (!keyPackage.verifySignature())
        throw MlsError(MlsFault::Authentication, "key package: signature does not verify");
    if (keyPackage.initKey == keyPackage.leafNode.encryptionKey) {
        throw MlsError(MlsFault::Invalid, "key package: init key equals the leaf's encryption key");
    }
    if (hasDuplicateExtensionTypes(keyPackage.extensions))
        throw MlsError(MlsFault::Invalid, "key package: an extension type appears twice");
    LeafNodeCheck check;
    check.expectedSource = LeafNodeSource::KeyPackage;
    check.now = now;
    check.maxLifetimeSeconds = maxLifetimeSeconds;
    validateLeafNode(keyPackage.leafNode, check);
}

}  // namespace tavik::mls
