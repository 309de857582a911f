#include <gtest/gtest.h>

#include "mls/crypto.h"
#include "mls/hpke.h"
#include "mls/key_schedule.h"
#include "mls/mls_message.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::hexField;

class WelcomeVectors : public ::testing::TestWithParam<int> {};

TEST_P(WelcomeVectors, JoinerOpensSecretsAndGroupInfoAndConfirmsTheEpoch) {
    const auto& v = test::vectorAt("welcome.json", GetParam());
    auto kpMessage = tlsDecode<MlsMessage>(hexField(v, "key_package"));
    auto welcomeMessage = tlsDecode<MlsMessage>(hexField(v, "welcome"));
    ASSERT_EQ(kpMessage.wireFormat(), WireFormat::KeyPackage);
    ASSERT_EQ(welcomeMessage.wireFormat(), WireFormat::Welcome);
    const auto& keyPackage = std::get<KeyPackage>(kpMessage.body);
    const auto& welcome = std::get<Welcome>(welcomeMessage.body);
    EXPECT_TRUE(keyPackage.verifySignature());
    EXPECT_EQ(welcome.cipherSuite, kCipherSuite);

    GroupSecrets secrets = welcome.decryptGroupSecrets(keyPackage.ref(), hexField(v, "init_priv"));
    Bytes welcomeSecret = key_schedule::welcomeSecret(secrets.joinerSecret, {});
    GroupInfo info = welcome.decryptGroupInfo(welcomeSecret);
    EXPECT_TRUE(info.verifySignature(hexField(v, "signer_pub")));

    EpochSecrets epoch = key_schedule::fromJoinerSecret(secrets.joinerSecret, {}, tlsEncode(info.groupContext));
    EXPECT_TRUE(key_schedule::verifyConfirmationTag(epoch.confirmationKey, info.groupContext.confirmedTranscriptHash,
                                                    info.confirmationTag));
}

INSTANTIATE_TEST_SUITE_P(Vectors, WelcomeVectors, ::testing::ValuesIn(test::vectorCases("welcome.json")));

TEST(MlsWelcome, RoundTripAndRefusals) {
    const auto& v = test::vectorAt("welcome.json", 0);
    KeyPackage keyPackage = std::get<KeyPackage>(tlsDecode<MlsMessage>(hexField(v, "key_package")).body);
    GroupInfo info;
    info.groupContext.groupId = toBytes("room");
    info.groupContext.epoch = 3;
    info.confirmationTag = Bytes(32, 9);
    Bytes signerSeed = crypto::randomBytes(32);
    info.sign(signerSeed);

    GroupSecrets secrets;
    secrets.joinerSecret = crypto::randomBytes(32);
    secrets.pathSecret = PathSecret{crypto::randomBytes(32)};
    Welcome welcome = Welcome::create(key_schedule::welcomeSecret(secrets.joinerSecret, {}), info);
    welcome.addMember(keyPackage, secrets);

    Welcome received = std::get<Welcome>(tlsDecode<MlsMessage>(tlsEncode(MlsMessage{1, welcome})).body);
    EXPECT_EQ(received.decryptGroupSecrets(keyPackage.ref(), hexField(v, "init_priv")), secrets);
    GroupInfo opened = received.decryptGroupInfo(key_schedule::welcomeSecret(secrets.joinerSecret, {}));
    EXPECT_EQ(opened, info);
    EXPECT_TRUE(opened.verifySignature(crypto::ed25519PublicKey(signerSeed)));

    EXPECT_THROW(received.decryptGroupSecrets(Bytes(32, 0), hexField(v, "init_priv")), MlsError);
    EXPECT_THROW(received.decryptGroupSecrets(keyPackage.ref(), hpke::generateKeyPair().privateKey), MlsError);
    EXPECT_THROW(received.decryptGroupInfo(Bytes(32, 1)), MlsError);
}

}  // namespace
}  // namespace tavik::mls
