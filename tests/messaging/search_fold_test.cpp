// The inbox search's folding: case and diacritics ignored, full case folding,
// and outside text that is not UTF-8 handled without harm.
#include "core/messaging/search_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik::test {
namespace {

TEST(SearchFoldTest, FindsTextIgnoringCaseAndDiacritics) {
    struct Case {
        std::string haystack;
        std::string needle;
        bool found;
    };
    const std::vector<Case> cases = {
        {"Anne", "ann", true},
        {"Zoë", "zoe", true},
        {"zoe", "Zoë", true},
        {"ÉCOLE", "ecole", true},
        {"Straße", "strasse", true},
        {"STRASSE", "straße", true},
        {"İstanbul", "istanbul", true},
        {"Ångström", "angstrom", true},
        {"Anne", "bob", false},
        {"Anne", "", true},
        {"", "a", false},
        {"love it 😍🔥 ok", "😍🔥", true},
        {"a\xff\xfe"
         "b",
         "b", true},
        {"\xc3", "c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.haystack + " / " + c.needle);
        EXPECT_EQ(SearchFold::contains(SearchFold::fold(c.haystack), SearchFold::fold(c.needle)), c.found);
    }
    // Emoji stay as they were; stray bytes become replacement characters.
    EXPECT_EQ(SearchFold::fold("Hi 😍"), "hi 😍");
    EXPECT_EQ(SearchFold::fold("A\xff"), "a\xEF\xBF\xBD");
}

TEST(SearchFoldTest, AsciiFastPathMatchesTheUnicodePath) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
    // A trailing non-ASCII letter sends the same text through ICU.
    const std::string viaIcu = SearchFold::fold(ascii + "é");
    EXPECT_EQ(SearchFold::fold(ascii) + "e", viaIcu);
}

}  // namespace
}  // namespace tavik::test
