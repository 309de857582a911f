#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mls/bytes.h"
#include "mls/cipher_suite.h"
#include "mls/group_info.h"
#include "mls/key_package.h"
#include "mls/pre_shared_key_id.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

struct PathSecret {
    Bytes pathSecret;

    void encode(TlsWriter& w) const { w.opaque(pathSecret); }
    static PathSecret decode(TlsReader& r) { return {r.opaque()}; }
    bool operator==(const PathSecret&) const = default;
};

struct GroupSecrets {
    Bytes joinerSecret;
    std::optional<PathSecret> pathSecret;
    std::vector<PreSharedKeyId> psks;

    void encode(TlsWriter& w) const;
    static GroupSecrets decode(TlsReader& r);
    bool operator==(const GroupSecrets&) const = default;
};

struct EncryptedGroupSecrets {
    Bytes newMember;  // KeyPackageRef
    HpkeCiphertext encryptedGroupSecrets;

    void encode(TlsWriter& w) const;
    static EncryptedGroupSecrets decode(TlsReader& r);
    bool operator==(const EncryptedGroupSecrets&) const = default;
};

// RFC 9420 section 12.4.3.1.
struct Welcome {
    std::uint16_t cipherSuite = kCipherSuite;
    std::vector<EncryptedGroupSecrets> secrets;
    Bytes encryptedGroupInfo;

    // Starts a Welcome by encrypting the GroupInfo under the epoch's welcome
    // secret; members are then added one by one.
    static Welcome create(ByteView welcomeSecret, const GroupInfo& groupInfo);
    void addMember(const KeyPackage& keyPackage, const GroupSecrets& groupSecrets);

    const EncryptedGroupSecrets* find(ByteView keyPackageRef) const;
    // Throws MlsError(Invalid) when the Welcome holds nothing for that key
    // package and MlsError(Authentication) when it does not decrypt.
    GroupSecrets decryptGroupSecrets(ByteView keyPackageRef, ByteView initPrivateKey) const;
    GroupInfo decryptGroupInfo(ByteView welcomeSecret) const;

    void encode(TlsWriter& w) const;
    static Welcome decode(TlsReader& r);
    bool operator==(const Welcome&) const = default;
};

}  // namespace tavik::mls
