#include "core/util/json_string_list.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

using List = std::vector<std::string>;

TEST(JsonStringList, ReadsStrictJsonArraysOfStrings) {
    const std::vector<std::pair<std::string, std::optional<List>>> cases = {
        {"[]", List{}},
        {" [ \"a\" , \"b\" ]\n", List{"a", "b"}},
        {R"(["q\"uote","back\\slash","\/","\b\f\n\r\t"])", List{"q\"uote", "back\\slash", "/", "\b\f\n\r\t"}},
        {R"(["\u00e9\u2019","\ud83d\ude00","\u0001"])", List{"\u00e9\u2019", "\U0001F600", "\x01"}},
        {"[\"caf\xc3\xa9\"]", List{"caf\u00e9"}},
        // Everything else is not a list of strings.
        {"", std::nullopt},
        {"[", std::nullopt},
        {"[\"a\",]", std::nullopt},
        {"[\"a\"] x", std::nullopt},
        {"[1]", std::nullopt},
        {"[\"a\", null]", std::nullopt},
        {"{\"a\": \"b\"}", std::nullopt},
        {"[\"tab\there\"]", std::nullopt},
        {R"(["\x"])", std::nullopt},
        {R"(["\ud83d"])", std::nullopt},
        {R"(["\ude00"])", std::nullopt},
        {R"(["\u12"])", std::nullopt},
        {"[\"\xff\"]", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parseJsonStringList(text), want) << text;
}

}  // namespace
}  // namespace tavik
