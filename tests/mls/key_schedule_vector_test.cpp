#include <gtest/gtest.h>

#include "mls/group_context.h"
#include "mls/key_schedule.h"
#include "mls/transcript_hash.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::hexField;

class KeyScheduleVectors : public ::testing::TestWithParam<int> {};

TEST_P(KeyScheduleVectors, EveryEpochDerivesTheListedSecrets) {
    const auto& v = test::vectorAt("key-schedule.json", GetParam());
    Bytes groupId = hexField(v, "group_id");
    Bytes initSecret = hexField(v, "initial_init_secret");
    std::uint64_t epoch = 0;
    for (const auto& e : v.at("epochs")) {
        SCOPED_TRACE("epoch " + std::to_string(epoch));
        GroupContext context;
        context.groupId = groupId;
        context.epoch = epoch;
        context.treeHash = hexField(e, "tree_hash");
        context.confirmedTranscriptHash = hexField(e, "confirmed_transcript_hash");
        Bytes encodedContext = tlsEncode(context);
        EXPECT_EQ(encodedContext, hexField(e, "group_context"));

        EpochSecrets s = key_schedule::nextEpoch(initSecret, hexField(e, "commit_secret"), hexField(e, "psk_secret"),
                                                 encodedContext);
        EXPECT_EQ(s.joinerSecret, hexField(e, "joiner_secret"));
        EXPECT_EQ(s.welcomeSecret, hexField(e, "welcome_secret"));
        EXPECT_EQ(key_schedule::welcomeSecret(s.joinerSecret, hexField(e, "psk_secret")), s.welcomeSecret);
        EXPECT_EQ(s.initSecret, hexField(e, "init_secret"));
        EXPECT_EQ(s.senderDataSecret, hexField(e, "sender_data_secret"));
        EXPECT_EQ(s.encryptionSecret, hexField(e, "encryption_secret"));
        EXPECT_EQ(s.exporterSecret, hexField(e, "exporter_secret"));
        EXPECT_EQ(s.epochAuthenticator, hexField(e, "epoch_authenticator"));
        EXPECT_EQ(s.externalSecret, hexField(e, "external_secret"));
        EXPECT_EQ(s.confirmationKey, hexField(e, "confirmation_key"));
        EXPECT_EQ(s.membershipKey, hexField(e, "membership_key"));
        EXPECT_EQ(s.resumptionPsk, hexField(e, "resumption_psk"));
        EXPECT_EQ(key_schedule::externalPublicKey(s.externalSecret), hexField(e, "external_pub"));

        // The exporter label is used as the text it is written as.
        const auto& exp = e.at("exporter");
        EXPECT_EQ(key_schedule::exporter(s.exporterSecret, toBytes(exp.at("label").get<std::string>()),
                                         hexField(exp, "context"), exp.at("length").get<std::size_t>()),
                  hexField(exp, "secret"));

        EXPECT_EQ(tlsDecode<EpochSecrets>(tlsEncode(s)), s);
        initSecret = s.initSecret;
        ++epoch;
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, KeyScheduleVectors, ::testing::ValuesIn(test::vectorCases("key-schedule.json")));

class PskSecretVectors : public ::testing::TestWithParam<int> {};

TEST_P(PskSecretVectors, ChainsThePsksInOrder) {
    const auto& v = test::vectorAt("psk_secret.json", GetParam());
    std::vector<PskInput> psks;
    for (const auto& p : v.at("psks")) {
        PskInput input;
        input.id.type = PskType::External;
        input.id.pskId = hexField(p, "psk_id");
        input.id.pskNonce = hexField(p, "psk_nonce");
        input.psk = hexField(p, "psk");
        psks.push_back(std::move(input));
    }
    EXPECT_EQ(key_schedule::pskSecret(psks), hexField(v, "psk_secret"));
}

INSTANTIATE_TEST_SUITE_P(Vectors, PskSecretVectors, ::testing::ValuesIn(test::vectorCases("psk_secret.json")));

class TranscriptHashVectors : public ::testing::TestWithParam<int> {};

TEST_P(TranscriptHashVectors, ConfirmedAndInterimHashesAndTheTag) {
    const auto& v = test::vectorAt("transcript-hashes.json", GetParam());
    auto commit = tlsDecode<AuthenticatedContent>(hexField(v, "authenticated_content"));
    Bytes confirmed = transcript_hash::confirmed(hexField(v, "interim_transcript_hash_before"), commit);
    EXPECT_EQ(confirmed, hexField(v, "confirmed_transcript_hash_after"));
    EXPECT_TRUE(
        key_schedule::verifyConfirmationTag(hexField(v, "confirmation_key"), confirmed, commit.auth.confirmationTag));
    EXPECT_EQ(transcript_hash::interim(confirmed, commit.auth.confirmationTag),
              hexField(v, "interim_transcript_hash_after"));
}

INSTANTIATE_TEST_SUITE_P(Vectors, TranscriptHashVectors,
                         ::testing::ValuesIn(test::vectorCases("transcript-hashes.json")));

}  // namespace
}  // namespace tavik::mls
