#include "core/platform/time_format.h"

#include "core/util/clock.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace tavik {
namespace {

// Beyond this many kept texts the cache starts afresh.
constexpr std::size_t kTimeFormatKept = 4096;

std::string timeFormatUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

struct TimeFormat::Formatters {
    // One local calendar day: extended year and day of the year.
    using DayKey = std::int64_t;
    struct Fields {
        DayKey day = 0;
        int minuteOfDay = 0;  // wall clock, hours * 60 + minutes
    };

    const Clock& clock;
    std::mutex lock;
    std::unique_ptr<icu::DateFormat> shortTime;
    std::unique_ptr<icu::DateFormat> dateAndTime;
    std::unique_ptr<icu::SimpleDateFormat> sameYear;
    std::unique_ptr<icu::SimpleDateFormat> otherYear;
    std::unique_ptr<icu::Calendar> calendar;

    std::unordered_map<int, std::string> clockTexts;
    std::unordered_map<DayKey, double> dayStarts;
    std::unordered_map<DayKey, std::string> dayLabels;  // for `labelsToday` only
    DayKey labelsToday = -1;
    double todayFrom = 1;  // the window of `now` in which `today` holds
    double todayTo = 0;
    DayKey today = 0;
    DayKey yesterday = 0;

    explicit Formatters(const Clock& c) : clock(c) {}

    Fields fields(double at) {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(at * 1000.0, status);
        Fields f;
        f.day = static_cast<DayKey>(calendar->get(UCAL_EXTENDED_YEAR, status)) * 1000 +
                calendar->get(UCAL_DAY_OF_YEAR, status);
        f.minuteOfDay = calendar->get(UCAL_HOUR_OF_DAY, status) * 60 + calendar->get(UCAL_MINUTE, status);
        return f;
    }

    double startOf(double at, DayKey day) {
        auto kept = dayStarts.find(day);
        if (kept != dayStarts.end()) return kept->second;
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(at * 1000.0, status);
        calendar->set(UCAL_HOUR_OF_DAY, 0);
        calendar->set(UCAL_MINUTE, 0);
        calendar->set(UCAL_SECOND, 0);
        calendar->set(UCAL_MILLISECOND, 0);
        const UDate start = calendar->getTime(status);
        if (U_FAILURE(status)) return at;
        if (dayStarts.size() >= kTimeFormatKept) dayStarts.clear();
        dayStarts[day] = start / 1000.0;
        return start / 1000.0;
    }

    std::string clockText(double at, int minuteOfDay) {
        auto kept = clockTexts.find(minuteOfDay);
        if (kept != clockTexts.end()) return kept->second;
        icu::UnicodeString out;
        if (shortTime) shortTime->format(at * 1000.0, out);
        return clockTexts[minuteOfDay] = timeFormatUtf8(out);
    }

    // Today and yesterday as seen from `now`, recomputed once `now` leaves
    // the day they were computed in.
    void seeToday(double now) {
        if (now >= todayFrom && now < todayTo) return;
        const Fields f = fields(now);
        today = f.day;
        todayFrom = startOf(now, f.day);
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(todayFrom * 1000.0, status);
        calendar->add(UCAL_DATE, 1, status);
        todayTo = U_SUCCESS(status) ? calendar->getTime(status) / 1000.0 : todayFrom;
        calendar->setTime(now * 1000.0, status);
        calendar->add(UCAL_DATE, -1, status);
        yesterday = static_cast<DayKey>(calendar->get(UCAL_EXTENDED_YEAR, status)) * 1000 +
                    calendar->get(UCAL_DAY_OF_YEAR, status);
        if (U_FAILURE(status)) yesterday = -1;
    }

    std::string dayText(double at, DayKey day, double now) {
        seeToday(now);
        if (day == today) return "Today";
        if (day == yesterday) return "Yesterday";
        if (labelsToday != today || dayLabels.size() >= kTimeFormatKept) {
            dayLabels.clear();
            labelsToday = today;
        }
        auto kept = dayLabels.find(day);
        if (kept != dayLabels.end()) return kept->second;
        icu::UnicodeString out;
        (day / 1000 == today / 1000 ? *sameYear : *otherYear).format(at * 1000.0, out);
        return dayLabels[day] = timeFormatUtf8(out);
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
    if (U_FAILURE(status)) f_->calendar.reset();
}

TimeFormat::~TimeFormat() = default;

TimeFormat& TimeFormat::shared() {
    static TimeFormat* instance = new TimeFormat("", "", Clock::system());
    return *instance;
}

std::string TimeFormat::clock(double at) const {
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return {};
    return f_->clockText(at, f_->fields(at).minuteOfDay);
}

std::string TimeFormat::dateTime(double at) const {
    std::lock_guard guard(f_->lock);
    if (!f_->dateAndTime) return {};
    icu::UnicodeString out;
    f_->dateAndTime->format(at * 1000.0, out);
    return timeFormatUtf8(out);
}

std::string TimeFormat::day(double at) const {
    const double now = f_->clock.now();
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return {};
    return f_->dayText(at, f_->fields(at).day, now);
}

double TimeFormat::dayStart(double at) const {
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return at;
    return f_->startOf(at, f_->fields(at).day);
}

std::optional<double> TimeFormat::nextDayStart(double at) const {
    if (!std::isfinite(at)) return std::nullopt;
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return std::nullopt;
    const double start = f_->startOf(at, f_->fields(at).day);
    UErrorCode status = U_ZERO_ERROR;
    f_->calendar->setTime(start * 1000.0, status);
    f_->calendar->add(UCAL_DATE, 1, status);
    const UDate next = f_->calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return next / 1000.0;
}

TimeFormat::Line TimeFormat::line(double at) const {
    const double now = f_->clock.now();
    std::lock_guard guard(f_->lock);
    if (!f_->calendar) return {{}, at, {}};
    const auto fields = f_->fields(at);
    Line out;
    out.clock = f_->clockText(at, fields.minuteOfDay);
    out.dayStart = f_->startOf(at, fields.day);
    out.day = f_->dayText(at, fields.day, now);
    return out;
}

}  // namespace tavik
