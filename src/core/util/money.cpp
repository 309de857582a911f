#include "core/util/money.h"

#include <climits>
#include <clocale>
#include <cstring>

namespace tavik {

MoneyFormat MoneyFormat::usEnglish() { return MoneyFormat{}; }

MoneyFormat MoneyFormat::current() {
    MoneyFormat f;
    const char* name = std::setlocale(LC_MONETARY, nullptr);
    if (!name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return f;
    const std::lconv* lc = std::localeconv();
    if (!lc || !lc->mon_decimal_point || !*lc->mon_decimal_point) return f;
    f.decimalPoint = lc->mon_decimal_point;
    f.groupSeparator = lc->mon_thousands_sep ? lc->mon_thousands_sep : "";
    f.groupSize =
        (lc->mon_grouping && lc->mon_grouping[0] > 0 && lc->mon_grouping[0] != CHAR_MAX) ? lc->mon_grouping[0] : 0;
    if (f.groupSeparator.empty()) f.groupSize = 0;
    if (lc->p_cs_precedes != CHAR_MAX) f.symbolFirst = lc->p_cs_precedes != 0;
    if (lc->p_sep_by_space != CHAR_MAX) f.spaceAfterSymbol = lc->p_sep_by_space != 0;
    if (lc->negative_sign && *lc->negative_sign) f.minus = lc->negative_sign;
    return f;
}

namespace {

std::string grouped(std::uint64_t whole, const MoneyFormat& f) {
    std::string digits = std::to_string(whole);
    if (f.groupSize <= 0 || f.groupSeparator.empty()) return digits;
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % f.groupSize == 0) out += f.groupSeparator;
        out.push_back(digits[static_cast<size_t>(i)]);
    }
    return out;
}

}  // namespace

std::string money(std::int64_t cents, const MoneyFormat& f) {
    const bool negative = cents < 0;
    // Work on the magnitude in unsigned arithmetic so INT64_MIN cannot overflow.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(cents + 1)) + 1u : static_cast<std::uint64_t>(cents);
    const std::uint64_t whole = magnitude / 100u;
    const unsigned fraction = static_cast<unsigned>(magnitude % 100u);

    std::string number = grouped(whole, f);
    if (fraction != 0) {
        number += f.decimalPoint;
        number.push_back(static_cast<char>('0' + fraction / 10));
        number.push_back(static_cast<char>('0' + fraction % 10));
    }
    const std::string gap = f.spaceAfterSymbol ? " " : "";
    std::string body = f.symbolFirst ? f.symbol + gap + number : number + gap + f.symbol;
    return negative ? f.minus + body : body;
}

std::string money(std::int64_t cents) { return money(cents, MoneyFormat::current()); }

}  // namespace tavik
