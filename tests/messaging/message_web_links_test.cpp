#include "core/messaging/message_web_links.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

TEST(MessageWebLinksTest, OnlyPlainWebAddressesCount) {
    struct Case {
        std::string text;
        std::vector<std::string> urls;
    } cases[] = {
        {"see https://example.com/a?b=1.", {"https://example.com/a?b=1"}},
        {"(http://example.com/x) and HTTPS://Example.com", {"http://example.com/x", "HTTPS://Example.com"}},
        {"wiki https://en.wikipedia.org/wiki/Foo_(bar), ok", {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"go to www.example.com now", {"http://www.example.com"}},
        {"mail me at ana@example.com or mailto:ana@www.example.com", {}},
        {"ftp://files.example.com and file:///etc/passwd", {}},
        {"https://user:pw@example.com/ and http://user@example.com", {}},
        {"not a link: https:// or www. alone", {}},
        {"twice https://a.example/x then https://a.example/x", {"https://a.example/x"}},
        {"slash https://a.example and https://a.example/", {"https://a.example", "https://a.example/"}},
        {"xhttps://glued.example", {}},
        {"naïve café https://b.example/é done", {"https://b.example/é"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageWebLinks::urls(c.text), c.urls);
    }
}

TEST(MessageWebLinksTest, TheTextKeepsEveryPieceWithItsLinksMarked) {
    const std::string text = "Hi https://a.example/x, and mail ana@example.com; https://a.example/x";
    auto matches = MessageWebLinks::matches(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(text.substr(matches[0].begin, matches[0].length), "https://a.example/x");
    EXPECT_EQ(matches[1].begin, text.size() - 19);

    auto spans = MessageWebLinks::attributed(text);
    std::string whole;
    int linked = 0;
    for (const auto& span : spans) {
        whole += span.text;
        if (span.url) {
            ++linked;
            EXPECT_EQ(*span.url, "https://a.example/x");
        }
    }
    EXPECT_EQ(whole, text);
    EXPECT_EQ(linked, 2);

    auto plain = MessageWebLinks::attributed("ana@example.com");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].url);
}

}  // namespace
}  // namespace tavik::test
