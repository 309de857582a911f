#include <gtest/gtest.h>

#include "fault_of.h"
#include "mls/message_protection.h"
#include "mls/secret_tree.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::hexField;

class SecretTreeVectors : public ::testing::TestWithParam<int> {};

TEST_P(SecretTreeVectors, SenderDataAndRatchetKeysOfEveryLeaf) {
    const auto& v = test::vectorAt("secret-tree.json", GetParam());
    const auto& sd = v.at("sender_data");
    SenderDataKey sdk = senderDataKey(hexField(sd, "sender_data_secret"), hexField(sd, "ciphertext"));
    EXPECT_EQ(sdk.key, hexField(sd, "key"));
    EXPECT_EQ(sdk.nonce, hexField(sd, "nonce"));

    const auto& leaves = v.at("leaves");
    SecretTree tree(static_cast<std::uint32_t>(leaves.size()), hexField(v, "encryption_secret"));
    for (std::uint32_t leaf = 0; leaf < leaves.size(); ++leaf) {
        for (const auto& entry : leaves[leaf]) {
            std::uint32_t generation = entry.at("generation").get<std::uint32_t>();
            RatchetKey hs = tree.receivingKey(leaf, RatchetKind::Handshake, generation);
            EXPECT_EQ(hs.key, hexField(entry, "handshake_key")) << leaf << "/" << generation;
            EXPECT_EQ(hs.nonce, hexField(entry, "handshake_nonce"));
            RatchetKey app = tree.receivingKey(leaf, RatchetKind::Application, generation);
            EXPECT_EQ(app.key, hexField(entry, "application_key"));
            EXPECT_EQ(app.nonce, hexField(entry, "application_nonce"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, SecretTreeVectors, ::testing::ValuesIn(test::vectorCases("secret-tree.json")));

SecretTree freshTree() { return SecretTree(4, Bytes(32, 7), SecretTreeLimits{5, 1000}); }

TEST(MlsSecretTree, SenderAndReceiverAgreeAndKeysAreSingleUse) {
    SecretTree sender = freshTree();
    SecretTree receiver = freshTree();
    for (std::uint32_t g = 0; g < 3; ++g) {
        RatchetKey sent = sender.nextSendingKey(2, RatchetKind::Application);
        EXPECT_EQ(sent.generation, g);
        EXPECT_EQ(receiver.receivingKey(2, RatchetKind::Application, g), sent);
        EXPECT_THROW(receiver.receivingKey(2, RatchetKind::Application, g), MlsError);
    }
    // Handshake and application ratchets are independent.
    EXPECT_EQ(sender.nextSendingKey(2, RatchetKind::Handshake).generation, 0u);
}

TEST(MlsSecretTree, OutOfOrderWithinTheWindowOnly) {
    SecretTree tree = freshTree();
    RatchetKey ten = tree.receivingKey(1, RatchetKind::Application, 10);
    EXPECT_EQ(ten.generation, 10u);
    // Generations 5..9 are within five of the newest and still held.
    for (std::uint32_t g : {9u, 5u, 7u}) EXPECT_EQ(tree.receivingKey(1, RatchetKind::Application, g).generation, g);
    // Generation 4 is outside the window.
    EXPECT_EQ(test::faultOf([&] { tree.receivingKey(1, RatchetKind::Application, 4); }), MlsFault::KeyUnavailable);
    EXPECT_THROW(tree.receivingKey(1, RatchetKind::Application, 7), MlsError);  // used already
    EXPECT_EQ(tree.receivingKey(1, RatchetKind::Application, 8).generation, 8u);
}

TEST(MlsSecretTree, ForwardDistanceIsBounded) {
    SecretTree tree = freshTree();
    EXPECT_NO_THROW(tree.receivingKey(0, RatchetKind::Handshake, 1000));
    EXPECT_THROW(tree.receivingKey(0, RatchetKind::Handshake, 2002), MlsError);
    EXPECT_NO_THROW(tree.receivingKey(0, RatchetKind::Handshake, 2001));
    EXPECT_THROW(tree.receivingKey(9, RatchetKind::Handshake, 0), MlsError);
}

TEST(MlsSecretTree, StateSurvivesEncodingAndKeepsDeletions) {
    SecretTree tree = freshTree();
    tree.receivingKey(3, RatchetKind::Application, 4);
    tree.nextSendingKey(0, RatchetKind::Handshake);
    SecretTree restored = tlsDecode<SecretTree>(tlsEncode(tree));
    EXPECT_EQ(restored, tree);
    EXPECT_THROW(restored.receivingKey(3, RatchetKind::Application, 4), MlsError);
    EXPECT_EQ(restored.receivingKey(3, RatchetKind::Application, 2), tree.receivingKey(3, RatchetKind::Application, 2));
    EXPECT_EQ(restored.nextSendingKey(0, RatchetKind::Handshake).generation, 1u);
}

}  // namespace
}  // namespace tavik::mls
