#include "core/util/ascii.h"
#include "core/util/uuid.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <set>

namespace tavik {

// Turkish rules would fold 'I' to a dotless i; ASCII folding must not care.
TEST(Ascii, FoldsOnlyAsciiLettersWhateverTheLocale) {
    std::setlocale(LC_ALL, "tr_TR.UTF-8");
    EXPECT_EQ(asciiLower("ÉTAT Index-42"), "État index-42");
    EXPECT_TRUE(equalsIgnoringAsciiCase("Content-TYPE", "content-type"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("META", "met"));
    std::setlocale(LC_ALL, "C");
}

TEST(Uuid, VersionFourInBothCasesAndNeverRepeats) {
    const std::regex lower("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::regex upper("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto id = uuidV4();
        EXPECT_TRUE(std::regex_match(id, lower)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_TRUE(std::regex_match(uuidV4(UuidCase::upper), upper));
}

}  // namespace tavik
