#include <gtest/gtest.h>

#include "mls/cipher_suite.h"
#include "mls/crypto.h"
#include "mls/hex.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::hexField;

class CryptoBasicsVectors : public ::testing::TestWithParam<int> {};

TEST_P(CryptoBasicsVectors, EveryHelperMatches) {
    const auto& v = test::vectorAt("crypto-basics.json", GetParam());
    ASSERT_EQ(v.at("cipher_suite").get<int>(), 1);

    const auto& ref = v.at("ref_hash");
    EXPECT_EQ(refHash(ref.at("label").get<std::string>(), hexField(ref, "value")), hexField(ref, "out"));

    const auto& ewl = v.at("expand_with_label");
    EXPECT_EQ(expandWithLabel(hexField(ewl, "secret"), ewl.at("label").get<std::string>(), hexField(ewl, "context"),
                              ewl.at("length").get<std::size_t>()),
              hexField(ewl, "out"));

    const auto& ds = v.at("derive_secret");
    EXPECT_EQ(deriveSecret(hexField(ds, "secret"), ds.at("label").get<std::string>()), hexField(ds, "out"));

    const auto& dts = v.at("derive_tree_secret");
    EXPECT_EQ(deriveTreeSecret(hexField(dts, "secret"), dts.at("label").get<std::string>(),
                               dts.at("generation").get<std::uint32_t>(), dts.at("length").get<std::size_t>()),
              hexField(dts, "out"));

    const auto& swl = v.at("sign_with_label");
    std::string signLabel = swl.at("label").get<std::string>();
    Bytes content = hexField(swl, "content");
    Bytes pub = hexField(swl, "pub");
    EXPECT_EQ(crypto::ed25519PublicKey(hexField(swl, "priv")), pub);
    EXPECT_TRUE(verifyWithLabel(pub, signLabel, content, hexField(swl, "signature")));
    EXPECT_TRUE(verifyWithLabel(pub, signLabel, content, signWithLabel(hexField(swl, "priv"), signLabel, content)));
    EXPECT_FALSE(verifyWithLabel(pub, "other label", content, hexField(swl, "signature")));

    const auto& enc = v.at("encrypt_with_label");
    std::string encLabel = enc.at("label").get<std::string>();
    Bytes priv = hexField(enc, "priv");
    Bytes context = hexField(enc, "context");
    Bytes plaintext = hexField(enc, "plaintext");
    EXPECT_EQ(decryptWithLabel(priv, encLabel, context, hexField(enc, "kem_output"), hexField(enc, "ciphertext")),
              plaintext);
    HpkeCiphertext fresh = encryptWithLabel(hexField(enc, "pub"), encLabel, context, plaintext);
    EXPECT_EQ(decryptWithLabel(priv, encLabel, context, fresh.kemOutput, fresh.ciphertext), plaintext);
}

INSTANTIATE_TEST_SUITE_P(Vectors, CryptoBasicsVectors, ::testing::ValuesIn(test::vectorCases("crypto-basics.json")));

}  // namespace
}  // namespace tavik::mls
