#include <gtest/gtest.h>

#include "mls/hex.h"
#include "mls/hpke.h"
#include "mls/mls_error.h"

namespace tavik::mls {
namespace {

// The first vector of RFC 9180 (appendix A.1.1, as published by the HPKE
// draft's repository): mode 0, DHKEM(X25519, HKDF-SHA256), HKDF-SHA256,
// AES-128-GCM.
struct Rfc9180BaseVector {
    const char* info = "4f6465206f6e2061204772656369616e2055726e";
    const char* ikmE = "7268600d403fce431561aef583ee1613527cff655c1343f29812e66706df3234";
    const char* pkEm = "37fda3567bdbd628e88668c3c8d7e97d1d1253b6d4ea6d44c150f741f1bf4431";
    const char* skEm = "52c4a758a802cd8b936eceea314432798d5baf2d7e9235dc084ab1b9cfa2f736";
    const char* ikmR = "6db9df30aa07dd42ee5e8181afdb977e538f5e1fec8a06223f33f7013e525037";
    const char* pkRm = "3948cfe0ad1ddb695d780e59077195da6c56506b027329794ab02bca80815c4d";
    const char* skRm = "4612c550263fc8ad58375df3f557aac531d26850903e55a9f23f21d8534e8ac8";
    const char* enc = "37fda3567bdbd628e88668c3c8d7e97d1d1253b6d4ea6d44c150f741f1bf4431";
    const char* key = "4531685d41d65f03dc48f6b8302c05b0";
    const char* baseNonce = "56d890e5accaaf011cff4b7d";
    const char* exporterSecret = "45ff1c2e220db587171952c0592d5f5ebe103f1561a2614e38f2ffd47e99e3f8";
    const char* plaintext = "4265617574792069732074727574682c20747275746820626561757479";
    struct Encryption {
        const char* aad;
        const char* ciphertext;
    };
    // Sequence numbers 0, 1 and 2.
    Encryption encryptions[3] = {
        {"436f756e742d30",
         "f938558b5d72f1a23810b4be2ab4f84331acc02fc97babc53a52ae8218a355a96d8770ac83d07bea87e13c512a"},
        {"436f756e742d31",
         "af2d7e9ac9ae7e270f46ba1f975be53c09f8d875bdc8535458c2494e8a6eab251c03d0c22a56b8ca42c2063b84"},
        {"436f756e742d32",
         "498dfcabd92e8acedc281e85af1cb4e3e31c7dc394a1ca20e173cb72516491588d96a19ad4a683518973dcc180"},
    };
    struct Export {
        const char* context;
        const char* value;
    };
    Export exports[3] = {
        {"", "3853fe2b4035195a573ffc53856e77058e15d9ea064de3e59f4961d0095250ee"},
        {"00", "2e8f0b54673c7029649d4eb9d5e33bf1872cf76d623ff164ac185da9e88c21a5"},
        {"54657374436f6e74657874", "e9e43065102c3836401bed8c3c3c75ae46be1639869391d62c61f1ec7af54931"},
    };
};

TEST(MlsHpke, Rfc9180ModeZeroVector) {
    Rfc9180BaseVector v;
    hpke::KeyPair ephemeral = hpke::deriveKeyPair(fromHex(v.ikmE));
    EXPECT_EQ(hexEncode(ephemeral.privateKey), v.skEm);
    EXPECT_EQ(hexEncode(ephemeral.publicKey), v.pkEm);
    hpke::KeyPair recipient = hpke::deriveKeyPair(fromHex(v.ikmR));
    EXPECT_EQ(hexEncode(recipient.privateKey), v.skRm);
    EXPECT_EQ(hexEncode(recipient.publicKey), v.pkRm);

    hpke::SenderSetup sender = hpke::setupBaseSender(recipient.publicKey, fromHex(v.info), &ephemeral);
    EXPECT_EQ(hexEncode(sender.enc), v.enc);
    EXPECT_EQ(hexEncode(sender.context.key()), v.key);
    EXPECT_EQ(hexEncode(sender.context.baseNonce()), v.baseNonce);
    EXPECT_EQ(hexEncode(sender.context.exporterSecret()), v.exporterSecret);

    hpke::Context receiver = hpke::setupBaseReceiver(sender.enc, recipient.privateKey, fromHex(v.info));
    for (const auto& e : v.encryptions) {
        Bytes ct = sender.context.seal(fromHex(e.aad), fromHex(v.plaintext));
        EXPECT_EQ(hexEncode(ct), e.ciphertext);
        EXPECT_EQ(hexEncode(receiver.open(fromHex(e.aad), ct)), v.plaintext);
    }
    for (const auto& e : v.exports) {
        EXPECT_EQ(hexEncode(receiver.exportSecret(fromHex(e.context), 32)), e.value);
    }
}

TEST(MlsHpke, SingleShotRoundTripAndRejection) {
    hpke::KeyPair recipient = hpke::generateKeyPair();
    hpke::Sealed sealed = hpke::sealBase(recipient.publicKey, toBytes("info"), toBytes("aad"), toBytes("secret"));
    EXPECT_EQ(
        toString(hpke::openBase(sealed.enc, recipient.privateKey, toBytes("info"), toBytes("aad"), sealed.ciphertext)),
        "secret");
    EXPECT_THROW(hpke::openBase(sealed.enc, recipient.privateKey, toBytes("other"), toBytes("aad"), sealed.ciphertext),
                 MlsError);
    hpke::KeyPair stranger = hpke::generateKeyPair();
    EXPECT_THROW(hpke::openBase(sealed.enc, stranger.privateKey, toBytes("info"), toBytes("aad"), sealed.ciphertext),
                 MlsError);
}

}  // namespace
}  // namespace tavik::mls
