#include "core/platform/graphemes.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik::test {
namespace {

TEST(GraphemesTest, CountsWhatAPersonSees) {
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"Qualified", 9},
        {"a\r\nb", 3},                            // CR LF is one
        {"\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD", 1},  // waving hand, medium skin tone
        {"e\xCC\x81"
         "e\xCC\x81",
         2},  // e + combining acute, twice
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
         "x",
         2},                                                  // a flag and a letter
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1},  // woman technologist (joined)
    };
    for (const auto& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

}  // namespace
}  // namespace tavik::test
