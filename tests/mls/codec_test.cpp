#include <gtest/gtest.h>

#include "mls/hex.h"
#include "mls/mls_error.h"
#include "mls/tls_codec.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::vectorAt;

class DeserializationVectors : public ::testing::TestWithParam<int> {};

TEST_P(DeserializationVectors, HeaderDecodesAndReencodesMinimally) {
    const auto& v = vectorAt("deserialization.json", GetParam());
    Bytes header = test::hexField(v, "vlbytes_header");
    std::uint64_t length = v.at("length").get<std::uint64_t>();
    TlsReader r(header);
    EXPECT_EQ(r.varint(), length);
    r.finish();
    TlsWriter w;
    w.varint(length);
    EXPECT_EQ(w.bytes(), header);
}

INSTANTIATE_TEST_SUITE_P(Vectors, DeserializationVectors,
                         ::testing::ValuesIn(test::vectorCases("deserialization.json")));

TEST(MlsCodec, RejectsNonMinimalAndReservedLengthHeaders) {
    const char* bad[] = {"4000", "403f", "80000000", "80003fff", "c0", "ffffffff"};
    for (const char* hex : bad) {
        Bytes b = fromHex(hex);
        TlsReader r(b);
        EXPECT_THROW(r.varint(), MlsError) << hex;
    }
}

TEST(MlsCodec, RejectsTruncatedVectorsAndTrailingBytes) {
    Bytes truncated = fromHex("05aabbcc");
    TlsReader r(truncated);
    EXPECT_THROW(r.opaque(), MlsError);

    Bytes trailing = fromHex("02aabbcc");
    TlsReader r2(trailing);
    EXPECT_EQ(r2.opaque(), (Bytes{0xaa, 0xbb}));
    EXPECT_THROW(r2.finish(), MlsError);
}

TEST(MlsCodec, RefusesToWriteVectorsOfTwoToTheThirtyBytes) {
    TlsWriter w;
    EXPECT_THROW(w.varint(std::uint64_t(1) << 30), MlsError);
    w.varint((std::uint64_t(1) << 30) - 1);
    EXPECT_EQ(hexEncode(w.bytes()), "bfffffff");
}

TEST(MlsCodec, OptionalPresenceMustBeZeroOrOne) {
    struct Item {
        std::uint8_t v;
        void encode(TlsWriter& w) const { w.u8(v); }
        static Item decode(TlsReader& r) { return {r.u8()}; }
    };
    Bytes two = fromHex("0207");
    TlsReader r(two);
    EXPECT_THROW(r.optional<Item>(), MlsError);
    Bytes one = fromHex("0107");
    TlsReader r1(one);
    EXPECT_EQ(r1.optional<Item>()->v, 7);
}

}  // namespace
}  // namespace tavik::mls
