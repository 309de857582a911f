#include "core/util/stable_hash.h"
#include "core/util/money.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace tavik {
namespace {

TEST(StableHash, KnownValues) {
    struct Case {
        std::string text;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"", 5381u},
        {"a", 177670u},
        {"abc", 193485963u},
        {"\xC3\xA9", 5866513u},  // é as UTF-8
        // Wraps past 2^63 and stays unsigned.
        {"abcdefghijklmnopqrstuvwxyz", 18111394293885285892ull},
    };
    for (const auto& c : cases) EXPECT_EQ(stableHash(c.text), c.hash) << c.text;
}

TEST(StableHash, Base36IdentifiersAreLowerCaseAndUnpadded) {
    EXPECT_EQ(base36(0), "0");
    EXPECT_EQ(base36(35), "z");
    EXPECT_EQ(base36(36), "10");
    EXPECT_EQ(base36(UINT64_MAX), "3w5e11264sgsf");
    EXPECT_EQ(stableHash36(""), base36(5381));
    EXPECT_EQ(stableHash36("a"), "3t3a");  // 177670
}

TEST(Money, UsEnglishCases) {
    const MoneyFormat us = MoneyFormat::usEnglish();
    struct Case {
        std::int64_t cents;
        const char* text;
    };
    const Case cases[] = {
        {150000, "$1,500"},
        {150050, "$1,500.50"},
        {0, "$0"},
        {-200, "-$2"},
        {-250, "-$2.50"},
        {5, "$0.05"},
        {99, "$0.99"},
        {100, "$1"},
        {123456789, "$1,234,567.89"},
        {-100000000, "-$1,000,000"},
        {INT64_MIN, "-$92,233,720,368,547,758.08"},
    };
    for (const auto& c : cases) EXPECT_EQ(money(c.cents, us), c.text) << c.cents;
}

TEST(Money, UntouchedCLocaleFallsBackToUsEnglish) {
    const char* before = std::setlocale(LC_MONETARY, nullptr);
    std::string saved = before ? before : "C";
    std::setlocale(LC_MONETARY, "C");
    EXPECT_EQ(money(150050), "$1,500.50");
    std::setlocale(LC_MONETARY, saved.c_str());
}

}  // namespace
}  // namespace tavik
