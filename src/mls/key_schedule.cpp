#include "mls/key_schedule.h"

#include "mls/cipher_suite.h"
#include "mls/crypto.h"
#include "mls/hpke.h"

namespace tavik::mls {
namespace {

Bytes orZero(ByteView value) { return value.empty() ? Bytes(kHashLength, 0) : toBytes(value); }

}  // namespace

void EpochSecrets::encode(TlsWriter& w) const {
    for (const Bytes* b :
         {&joinerSecret, &welcomeSecret, &senderDataSecret, &encryptionSecret, &exporterSecret, &externalSecret,
          &confirmationKey, &membershipKey, &resumptionPsk, &epochAuthenticator, &initSecret}) {
        w.opaque(*b);
    }
}

EpochSecrets EpochSecrets::decode(TlsReader& r) {
    EpochSecrets s;
    for (Bytes* b : {&s.joinerSecret, &s.welcomeSecret, &s.senderDataSecret, &s.encryptionSecret, &s.exporterSecret,
                     &s.externalSecret, &s.confirmationKey, &s.membershipKey, &s.resumptionPsk, &s.epochAuthenticator,
                     &s.initSecret}) {
        *b = r.opaque();
    }
    return s;
}

namespace key_schedule {

Bytes joinerSecret(ByteView previousInitSecret, ByteView commitSecret, ByteView groupContext) {
    Bytes extracted = crypto::hkdfExtract(previousInitSecret, orZero(commitSecret));
    return expandWithLabel(extracted, "joiner", groupContext, kHashLength);
}

Bytes welcomeSecret(ByteView joinerSecret, ByteView pskSecret) {
    Bytes member = crypto::hkdfExtract(joinerSecret, orZero(pskSecret));
    return deriveSecret(member, "welcome");
}

EpochSecrets fromJoinerSecret(ByteView joinerSecret, ByteView pskSecret, ByteView groupContext) {
    Bytes member = crypto::hkdfExtract(joinerSecret, orZero(pskSecret));
    Bytes epochSecret = expandWithLabel(member, "epoch", groupContext, kHashLength);
    EpochSecrets s;
    s.joinerSecret = toBytes(joinerSecret);
    s.welcomeSecret = deriveSecret(member, "welcome");
    s.senderDataSecret = deriveSecret(epochSecret, "sender data");
    s.encryptionSecret = deriveSecret(epochSecret, "encryption");
    s.exporterSecret = deriveSecret(epochSecret, "exporter");
    s.externalSecret = deriveSecret(epochSecret, "external");
    s.confirmationKey = deriveSecret(epochSecret, "confirm");
    s.membershipKey = deriveSecret(epochSecret, "membership");
    s.resumptionPsk = deriveSecret(epochSecret, "resumption");
    s.epochAuthenticator = deriveSecret(epochSecret, "authentication");
    s.initSecret = deriveSecret(epochSecret, "init");
    return s;
}

EpochSecrets nextEpoch(ByteView previousInitSecret, ByteView commitSecret, ByteView pskSecret, ByteView groupContext) {
    Bytes joiner = joinerSecret(previousInitSecret, commitSecret, groupContext);
    return fromJoinerSecret(joiner, pskSecret, groupContext);
}

Bytes pskSecret(const std::vector<PskInput>& psks) {
    Bytes secret(kHashLength, 0);
    Bytes zero(kHashLength, 0);
    for (std::size_t i = 0; i < psks.size(); ++i) {
        Bytes extracted = crypto::hkdfExtract(zero, psks[i].psk);
        TlsWriter label;
        psks[i].id.encode(label);
        label.u16(static_cast<std::uint16_t>(i));
        label.u16(static_cast<std::uint16_t>(psks.size()));
        Bytes input = expandWithLabel(extracted, "derived psk", label.bytes(), kHashLength);
        secret = crypto::hkdfExtract(input, secret);
    }
    return secret;
}

Bytes externalPublicKey(ByteView externalSecret) { return hpke::deriveKeyPair(externalSecret).publicKey; }

Bytes exporter(ByteView exporterSecret, ByteView label, ByteView context, std::size_t length) {
    return expandWithLabel(deriveSecret(exporterSecret, label), "exported", crypto::sha256(context), length);
}

Bytes confirmationTag(ByteView confirmationKey, ByteView confirmedTranscriptHash) {
    return mac(confirmationKey, confirmedTranscriptHash);
}

bool verifyConfirmationTag(ByteView confirmationKey, ByteView confirmedTranscriptHash, ByteView tag) {
    return verifyMac(confirmationKey, confirmedTranscriptHash, tag);
}

}  // namespace key_schedule
}  // namespace tavik::mls
