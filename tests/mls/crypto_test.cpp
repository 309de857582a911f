#include <gtest/gtest.h>

#include "mls/base64.h"
#include "mls/bytes.h"
#include "mls/crypto.h"
#include "mls/hex.h"
#include "mls/mls_error.h"

namespace tavik::mls {
namespace {

TEST(MlsBase64, RoundTripsEveryTailLength) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(toBytes(plain)), encoded);
        auto decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(toString(*decoded), plain);
    }
    EXPECT_EQ(base64Encode(Bytes{0xfb, 0xff}), "+/8=");
}

TEST(MlsBase64, RejectsEverythingButTheCanonicalForm) {
    const char* bad[] = {
        "Zg",        // missing padding
        "Zg=",       // short padding
        "Zh==",      // unused bits set
        "Zm9=",      // unused bits set with one pad
        "Zg==Zg==",  // padding in the middle
        "Z===",      // three pads
        "Zm9v\n",    // whitespace
        "Zm-v",      // URL-safe alphabet
        "Zm_v",     "=Zm9",
    };
    for (const char* text : bad) EXPECT_FALSE(base64Decode(text)) << text;
}

TEST(MlsHex, DecodesBothCasesAndRejectsOddOrForeignDigits) {
    EXPECT_EQ(hexEncode(Bytes{0x00, 0xab, 0xff}), "00abff");
    EXPECT_EQ(*hexDecode("00ABff"), (Bytes{0x00, 0xab, 0xff}));
    EXPECT_FALSE(hexDecode("abc"));
    EXPECT_FALSE(hexDecode("zz"));
    EXPECT_THROW(fromHex("0g"), MlsError);
}

TEST(MlsBytes, ConstantTimeEqualComparesContentAndLength) {
    EXPECT_TRUE(constantTimeEqual(Bytes{1, 2, 3}, Bytes{1, 2, 3}));
    EXPECT_FALSE(constantTimeEqual(Bytes{1, 2, 3}, Bytes{1, 2, 4}));
    EXPECT_FALSE(constantTimeEqual(Bytes{1, 2, 3}, Bytes{1, 2}));
    EXPECT_TRUE(constantTimeEqual(Bytes{}, Bytes{}));
}

TEST(MlsBytes, WipeClearsTheBuffer) {
    Bytes secret{1, 2, 3, 4};
    wipe(secret);
    EXPECT_TRUE(secret.empty());
}

TEST(MlsCrypto, Sha256AndHmacMatchKnownAnswers) {
    EXPECT_EQ(hexEncode(crypto::sha256(toBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231 test case 2.
    EXPECT_EQ(hexEncode(crypto::hmacSha256(toBytes("Jefe"), toBytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(MlsCrypto, HkdfMatchesRfc5869CaseOne) {
    Bytes ikm = fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
    Bytes salt = fromHex("000102030405060708090a0b0c");
    Bytes info = fromHex("f0f1f2f3f4f5f6f7f8f9");
    Bytes prk = crypto::hkdfExtract(salt, ikm);
    EXPECT_EQ(hexEncode(prk), "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
    EXPECT_EQ(hexEncode(crypto::hkdfExpand(prk, info, 42)),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(MlsCrypto, AesGcmRoundTripAndTamperDetection) {
    Bytes key = crypto::randomBytes(16);
    Bytes nonce = crypto::randomBytes(12);
    Bytes sealed = crypto::aesGcmSeal(key, nonce, toBytes("aad"), toBytes("hello"));
    ASSERT_EQ(sealed.size(), 5u + 16u);
    EXPECT_EQ(toString(crypto::aesGcmOpen(key, nonce, toBytes("aad"), sealed)), "hello");
    EXPECT_EQ(crypto::aesGcmOpen(key, nonce, {}, crypto::aesGcmSeal(key, nonce, {}, {})).size(), 0u);

    Bytes flipped = sealed;
    flipped[0] ^= 1;
    EXPECT_THROW(crypto::aesGcmOpen(key, nonce, toBytes("aad"), flipped), MlsError);
    EXPECT_THROW(crypto::aesGcmOpen(key, nonce, toBytes("other"), sealed), MlsError);
    EXPECT_THROW(crypto::aesGcmOpen(key, nonce, toBytes("aad"), Bytes(sealed.begin(), sealed.begin() + 10)), MlsError);
}

TEST(MlsCrypto, X25519AgreesAndRefusesLowOrderPoints) {
    Bytes a = crypto::randomBytes(32);
    Bytes b = crypto::randomBytes(32);
    EXPECT_EQ(crypto::x25519SharedSecret(a, crypto::x25519PublicKey(b)),
              crypto::x25519SharedSecret(b, crypto::x25519PublicKey(a)));
    Bytes zeroPoint(32, 0);
    EXPECT_THROW(crypto::x25519SharedSecret(a, zeroPoint), MlsError);
    EXPECT_THROW(crypto::x25519SharedSecret(a, Bytes(31, 9)), MlsError);
}

TEST(MlsCrypto, Ed25519FromSeedMatchesRfc8032AndRejectsAFlippedBit) {
    // RFC 8032 section 7.1, test 1.
    Bytes seed = fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    Bytes pub = crypto::ed25519PublicKey(seed);
    EXPECT_EQ(hexEncode(pub), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    Bytes sig = crypto::ed25519Sign(seed, {});
    EXPECT_EQ(hexEncode(sig),
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0"
              "595bbe24655141438e7a100b");
    EXPECT_TRUE(crypto::ed25519Verify(pub, {}, sig));
    sig[10] ^= 0x04;
    EXPECT_FALSE(crypto::ed25519Verify(pub, {}, sig));
    EXPECT_FALSE(crypto::ed25519Verify(Bytes(31, 1), {}, sig));
}

}  // namespace
}  // namespace tavik::mls
