#include "core/messaging/media_link.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(MediaLinkRules, OnlyWebAddressesWithAHost) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://www.instagram.com/p/abc/", true},
        {"HTTP://example.com", true},
        {"http://example.com:8080/x?y#z", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tavik-native://open", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\nx", false},
        {"//example.com", false},
        {"", false},
    };
    for (const auto& [link, ok] : cases) EXPECT_EQ(MediaLink::isWebAddress(link), ok) << link;
    EXPECT_EQ(MediaLink::fileUrl("/home/a b/ig-media/x#1.jpg"), "file:///home/a%20b/ig-media/x%231.jpg");
}

}  // namespace
}  // namespace tavik
