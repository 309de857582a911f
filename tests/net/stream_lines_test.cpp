#include "core/net/stream_lines.h"
#include "core/net/url_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tavik::StreamLines;
using tavik::UrlError;
using tavik::UrlErrorCode;

TEST(StreamLines, SplitsAtEveryEndingAndNeverHoldsMoreThanItsCap) {
    StreamLines lines(8);
    std::vector<std::string> got;
    auto keep = [&](std::string_view line) {
        got.emplace_back(line);
        return true;
    };
    EXPECT_TRUE(lines.feed("ab\r\ncd\ref\n\n", keep));
    // Exactly the cap is held, across pieces.
    EXPECT_TRUE(lines.feed("1234", keep));
    EXPECT_TRUE(lines.feed("5678\n", keep));
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "ef", "", "12345678"}));

    try {
        lines.feed("123456789", keep);
        ADD_FAILURE() << "a line past the cap was taken";
    } catch (const UrlError& e) {
        EXPECT_TRUE(e.is(UrlErrorCode::dataLengthExceedsMaximum)) << e.message();
    }
    // Once failed, the splitter takes nothing more.
    EXPECT_FALSE(lines.feed("x\n", keep));
    EXPECT_FALSE(lines.finish(keep));
    EXPECT_EQ(got.size(), 5u);
}
