#include "core/util/utf8.h"

#include <gtest/gtest.h>

namespace tavik {

TEST(Utf8, StrictValidityAndLenientDecoding) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xC3", false},              // cut short
        {"\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::isValid(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8::decode("a\xC3\xA9\xFF"
                           "b",
                           U'?'),
              U"a\u00E9?b");
    std::string out;
    for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) utf8::append(out, cp);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, FromUtf16LittleEndian) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
    } cases[] = {
        {""s, ""s},
        {"a\0\xE9\0\xAC\x20"s, "a\xC3\xA9\xE2\x82\xAC"s},
        {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"s},  // a surrogate pair
        {"a\0b"s, std::nullopt},                     // odd length
        {"\x3D\xD8"s, std::nullopt},                 // high surrogate at the end
        {"\x3D\xD8"
         "a\0"s,
         std::nullopt},  // high surrogate before a plain unit
        {"\x00\xDE"
         "a\0"s,
         std::nullopt},  // low surrogate alone
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::fromUtf16le(c.bytes), c.text) << c.bytes.size();
}

TEST(Utf8, PrefixNeverCutsACharacter) {
    EXPECT_EQ(utf8::prefix("ab\xC3\xA9\xE2\x82\xAC", 3), "ab\xC3\xA9");
    EXPECT_EQ(utf8::prefix("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8::prefix("\x80\x80z", 2), "\x80\x80");  // stray bytes count one each
    EXPECT_EQ(utf8::prefix("\xE2\x82", 5), "\xE2\x82");   // cut short: all there is
    EXPECT_EQ(utf8::prefix("short", 200), "short");
}

TEST(Utf8, TrimmingMovesTheEndsByWholeCharactersAndLeavesTheMiddle) {
    struct Case {
        std::string text;
        bool lines;
        std::string trimmed;
    };
    const Case cases[] = {
        {"\xC2\xA0 a b\t\xE3\x80\x80", true, "a b"},        // no-break and ideographic spaces
        {"\n a \xE2\x80\xA8", true, "a"},                   // line breaks with `lines`
        {"\n a \xE2\x80\xA8", false, "\n a \xE2\x80\xA8"},  // kept without
        {" \x80x\xFF ", true, "\x80x\xFF"},                 // stray bytes stay as they were
        {" \t ", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::trimmed(c.text, c.lines), c.trimmed) << c.text;
}

TEST(Utf8, LowerCasingIsUnicodeWhateverTheLocale) {
    EXPECT_EQ(utf8::lower("Ana@Example.COM"), "ana@example.com");
    EXPECT_EQ(utf8::lower("\xC3\x89"
                          "COLE \xCE\xA3"),
              "\xC3\xA9"
              "cole \xCF\x83");  // É, Σ
    EXPECT_TRUE(utf8::isLetterOrDigit(U'\u00E9'));
    EXPECT_FALSE(utf8::isLetterOrDigit(U'-'));
}

}  // namespace tavik
