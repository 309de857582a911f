#include "core/leads/link_window.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavik {
namespace {

constexpr double kThirtyDays = 2'592'000.0;

std::unique_ptr<icu::TimeZone> linkWindowZone(const std::string& zone) {
    // Asked afresh each time, so a change of the machine's zone is seen.
    if (zone.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
}

}  // namespace

LinkWindow::Bounds LinkWindow::bounds(double now, const std::string& zone) const {
    if (kind_ == all) return {0, kAllEnd};
    const Bounds fallback{now - kThirtyDays, now};
    auto tz = linkWindowZone(zone);
    if (!tz) return fallback;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(tz.release(), status));
    if (U_FAILURE(status) || !cal) return fallback;
    cal->setTime(now * 1000.0, status);
    if (U_FAILURE(status)) return fallback;
    // Midnight of the first day, in whatever calendar the user's locale
    // keeps (the era and year stay as they are); where a zone skips that
    // midnight the month starts at the first moment that exists.
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    const auto firstMidnight = [&cal] {
        cal->set(UCAL_DATE, 1);
        cal->set(UCAL_HOUR_OF_DAY, 0);
        cal->set(UCAL_MINUTE, 0);
        cal->set(UCAL_SECOND, 0);
        cal->set(UCAL_MILLISECOND, 0);
    };
    firstMidnight();
    const UDate start = cal->getTime(status);
    cal->add(UCAL_MONTH, 1, status);
    firstMidnight();
    const UDate end = cal->getTime(status);
    if (U_FAILURE(status)) return fallback;
    return {start / 1000.0, end / 1000.0};
}

}  // namespace tavik
