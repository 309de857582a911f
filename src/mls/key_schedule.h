#pragma once

#include <cstdint>
#include <vector>

#include "mls/bytes.h"
#include "mls/pre_shared_key_id.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

// The secrets of one epoch that outlive its key schedule (RFC 9420 section
// 8). The epoch secret itself is consumed while deriving them and not kept;
// the encryption secret is kept only until a secret tree is built from it.
struct EpochSecrets {
    Bytes joinerSecret;
    Bytes welcomeSecret;
    Bytes senderDataSecret;
    Bytes encryptionSecret;
    Bytes exporterSecret;
    Bytes externalSecret;
    Bytes confirmationKey;
    Bytes membershipKey;
    Bytes resumptionPsk;
    Bytes epochAuthenticator;
    Bytes initSecret;  // for the next epoch

    void encode(TlsWriter& w) const;
    static EpochSecrets decode(TlsReader& r);
    bool operator==(const EpochSecrets&) const = default;
};

struct PskInput {
    PreSharedKeyId id;
    Bytes psk;
};

namespace key_schedule {

// An empty commit secret or PSK secret stands for the all-zero value.
Bytes joinerSecret(ByteView previousInitSecret, ByteView commitSecret, ByteView groupContext);
Bytes welcomeSecret(ByteView joinerSecret, ByteView pskSecret);
EpochSecrets fromJoinerSecret(ByteView joinerSecret, ByteView pskSecret, ByteView groupContext);
EpochSecrets nextEpoch(ByteView previousInitSecret, ByteView commitSecret, ByteView pskSecret, ByteView groupContext);

Bytes pskSecret(const std::vector<PskInput>& psks);
Bytes externalPublicKey(ByteView externalSecret);
Bytes exporter(ByteView exporterSecret, ByteView label, ByteView context, std::size_t length);
Bytes confirmationTag(ByteView confirmationKey, ByteView confirmedTranscriptHash);
bool verifyConfirmationTag(ByteView confirmationKey, ByteView confirmedTranscriptHash, ByteView tag);

}  // namespace key_schedule
}  // namespace tavik::mls
