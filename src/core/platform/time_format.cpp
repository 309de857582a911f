#include "core/platform/time_format.h"

#include "core/util/clock.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <mutex>

namespace tavik {

struct TimeFormat::Formatters {
    const Clock& clock;
    std::mutex lock;
    std::unique_ptr<icu::DateFormat> shortTime;
    std::unique_ptr<icu::DateFormat> dateAndTime;
    std::unique_ptr<icu::SimpleDateFormat> sameYear;
    std::unique_ptr<icu::SimpleDateFormat> otherYear;
    std::unique_ptr<icu::Calendar> calendar;

    explicit Formatters(const Clock& c) : clock(c) {}

    // Calendar fields of `at` under the lock: (extended year, day of year).
    std::pair<int, int> yearAndDay(double at) {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(at * 1000.0, status);
        const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
        const int dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
        return {year, dayOfYear};
    }

    static std::string utf8(const icu::UnicodeString& text) {
        std::string out;
        text.toUTF8String(out);
        return out;
    }
};

TimeFormat::TimeFormat(const std::string& zone, const std::string& locale, const Clock& clock)
    : f_(std::make_unique<Formatters>(clock)) {
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::TimeZone> tz(zone.empty() ? icu::TimeZone::createDefault()
                                                   : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    UErrorCode status = U_ZERO_ERROR;
    f_->shortTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, where));
    if (f_->shortTime) f_->shortTime->setTimeZone(*tz);
    f_->dateAndTime.reset(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, where));
    if (f_->dateAndTime) f_->dateAndTime->setTimeZone(*tz);
    f_->sameYear = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("d MMMM"), where, status);
    f_->sameYear->setTimeZone(*tz);
    status = U_ZERO_ERROR;
    f_->otherYear = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("d MMMM yyyy"), where, status);
    f_->otherYear->setTimeZone(*tz);
    status = U_ZERO_ERROR;
    f_->calendar.reset(icu::Calendar::createInstance(tz->clone(), where, status));
}

TimeFormat::~TimeFormat() = default;

TimeFormat& TimeFormat::shared() {
    static TimeFormat* instance = new TimeFormat("", "", Clock::system());
    return *instance;
}

std::string TimeFormat::clock(double at) const {
    std::lock_guard guard(f_->lock);
    if (!f_->shortTime) return {};
    icu::UnicodeString out;
    f_->shortTime->format(at * 1000.0, out);
    return Formatters::utf8(out);
}

std::string TimeFormat::dateTime(double at) const {
    std::lock_guard guard(f_->lock);
    if (!f_->dateAndTime) return {};
    icu::UnicodeString out;
    f_->dateAndTime->format(at * 1000.0, out);
    return Formatters::utf8(out);
}

std::string TimeFormat::day(double at) const {
    const double now = f_->clock.now();
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return {};
    const auto when = f_->yearAndDay(at);
    const auto today = f_->yearAndDay(now);
    if (when == today) return "Today";
    UErrorCode status = U_ZERO_ERROR;
    f_->calendar->setTime(now * 1000.0, status);
    f_->calendar->add(UCAL_DATE, -1, status);
    const std::pair<int, int> yesterday{f_->calendar->get(UCAL_EXTENDED_YEAR, status),
                                        f_->calendar->get(UCAL_DAY_OF_YEAR, status)};
    if (U_SUCCESS(status) && when == yesterday) return "Yesterday";
    icu::UnicodeString out;
    (when.first == today.first ? *f_->sameYear : *f_->otherYear).format(at * 1000.0, out);
    return Formatters::utf8(out);
}

double TimeFormat::dayStart(double at) const {
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return at;
    UErrorCode status = U_ZERO_ERROR;
    f_->calendar->setTime(at * 1000.0, status);
    f_->calendar->set(UCAL_HOUR_OF_DAY, 0);
    f_->calendar->set(UCAL_MINUTE, 0);
    f_->calendar->set(UCAL_SECOND, 0);
    f_->calendar->set(UCAL_MILLISECOND, 0);
    const UDate start = f_->calendar->getTime(status);
    return U_SUCCESS(status) ? start / 1000.0 : at;
}

}  // namespace tavik
