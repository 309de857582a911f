#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "mls/bytes.h"
#include "mls/credential.h"
#include "mls/engine_request.h"
#include "mls/group.h"
#include "mls/key_package.h"
#include "mls/welcome.h"

namespace tavik::mls {

// One device's engine state for the length of one call: its identity, its
// signature key pair and the key store of records that travels in
// "storage". Records are ours, each a kind byte plus a name as key and a
// format version byte plus a TLS body as value:
//   1 + public key      signature key pair  (private, public, scheme)
//   2 + group id        the group in its current epoch
//   3 + group id        this device's pending commit: the group as it would
//                       be once the commit is merged
//   4 + KeyPackageRef   a published key package with its private init and
//                       leaf keys, until a Welcome uses it
// Records of other kinds are carried unchanged.
class EngineState {
public:
    // "initialize": a fresh Ed25519 key pair. Throws EngineFailure.
    static EngineState initialize(const std::string& identity);
    // Takes a request's state. Throws EngineFailure("unsupported_state").
    static EngineState load(EngineSnapshot snapshot);

    const std::string& identity() const { return identity_; }
    const Bytes& signerPrivate() const { return signerPrivate_; }
    const Bytes& signerPublic() const { return signerPublic_; }
    std::uint16_t signatureScheme() const { return signatureScheme_; }
    const std::map<Bytes, Bytes>& storage() const { return storage_; }

    enum class Presence { Missing, Unreadable, Found };
    struct StoredGroup {
        Presence presence = Presence::Missing;
        Group group;
    };
    StoredGroup readGroup(ByteView groupId) const;
    void writeGroup(ByteView groupId, const Group& group);

    // No value when there is none or it cannot be read.
    std::optional<Group> readPendingCommit(ByteView groupId) const;
    bool hasPendingCommit(ByteView groupId) const;
    void writePendingCommit(ByteView groupId, const Group& next);
    void erasePendingCommit(ByteView groupId);

    struct StoredKeyPackage {
        Bytes recordKey;
        KeyPackage keyPackage;
        Bytes initPrivateKey;
        Bytes leafPrivateKey;
    };
    void writeKeyPackage(const KeyPackage& keyPackage, ByteView initPrivateKey, ByteView leafPrivateKey);
    // The stored key package this Welcome was made for, if any.
    std::optional<StoredKeyPackage> keyPackageFor(const Welcome& welcome) const;
    void erase(const Bytes& recordKey) { storage_.erase(recordKey); }

private:
    std::string identity_;
    Bytes signerPrivate_;
    Bytes signerPublic_;
    std::uint16_t signatureScheme_ = kSignatureSchemeEd25519;
    std::map<Bytes, Bytes> storage_;
};

// The trust rule for one member: a basic credential with a UTF-8 identity,
// and either this device with its own key or a listed peer with the listed
// key text. Throws EngineFailure with the code of the first broken rule.
void checkCredential(const Credential& credential, ByteView signatureKey, const EngineState& state,
                     const std::map<std::string, std::string>& peers);
// checkCredential on every member, in leaf order.
void checkMembers(const Group& group, const EngineState& state, const std::map<std::string, std::string>& peers);

bool isValidUtf8(ByteView bytes);

}  // namespace tavik::mls
