#pragma once
// Amounts in cents shown as US dollars. Whole-dollar amounts carry no fraction
// digits ($1,500), others carry two ($1,500.50). Separators and the place of
// the sign follow the process's monetary locale when the C library knows one;
// the untouched "C" locale has no grouping, so it falls back to US English.
#include <cstdint>
#include <string>

namespace tavik {

struct MoneyFormat {
    std::string symbol = "$";
    std::string groupSeparator = ",";
    std::string decimalPoint = ".";
    int groupSize = 3;        // 0: no grouping
    bool symbolFirst = true;  // "$5" rather than "5 $"
    bool spaceAfterSymbol = false;
    std::string minus = "-";  // written before everything, as in -$2

    static MoneyFormat usEnglish();
    // Built from the C library's LC_MONETARY conventions; US English when
    // the current locale is "C"/"POSIX" or gives no separators.
    static MoneyFormat current();
};

std::string money(std::int64_t cents, const MoneyFormat& format);
std::string money(std::int64_t cents);

}  // namespace tavik
