#include "core/messaging/schedule_calendar.h"

#include "core/util/clock.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <mutex>

namespace tavik {
namespace {

std::string icuText(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A formatter for a skeleton ("MMMMy"), laid out the locale's way.
std::unique_ptr<icu::DateFormat> fromSkeleton(const char* skeleton, const icu::Locale& locale,
                                              const icu::TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    const auto pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    format->setTimeZone(zone);
    return format;
}

}  // namespace

struct ScheduleCalendar::Impl {
    const Clock* clock;
    std::string zoneId;
    icu::Locale locale;
    std::unique_ptr<icu::TimeZone> zone;
    std::mutex lock;
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::DateFormat> dateTime;
    std::unique_ptr<icu::DateFormat> timeOnly;
    std::unique_ptr<icu::DateFormat> monthTitle;
    std::unique_ptr<icu::DateFormat> fullDate;
    std::unique_ptr<icu::DateFormat> summary;
    std::unique_ptr<icu::SimpleDateFormat> abbreviation;
    std::vector<std::string> shortWeekdays;

    // The calendar set to `at`; nothing when the moment cannot be placed.
    bool place(double at) {
        if (!std::isfinite(at)) return false;
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(at * 1000.0, status);
        return U_SUCCESS(status);
    }
    std::optional<double> time() {
        UErrorCode status = U_ZERO_ERROR;
        const UDate t = calendar->getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        return t / 1000.0;
    }
    void clockTime(int hour, int minute) {
        calendar->set(UCAL_HOUR_OF_DAY, hour);
        calendar->set(UCAL_MINUTE, minute);
        calendar->set(UCAL_SECOND, 0);
        calendar->set(UCAL_MILLISECOND, 0);
    }
    std::string format(const std::unique_ptr<icu::DateFormat>& f, double at) {
        if (!f || !std::isfinite(at)) return {};
        icu::UnicodeString out;
        f->format(at * 1000.0, out);
        return icuText(out);
    }
};

ScheduleCalendar::ScheduleCalendar(const std::string& zone, const std::string& locale, const Clock& clock)
    : d_(std::make_unique<Impl>()) {
    d_->clock = &clock;
    d_->locale = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    d_->zone.reset(zone.empty() ? icu::TimeZone::createDefault()
                                : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString id;
    d_->zone->getID(id);
    d_->zoneId = icuText(id);

    UErrorCode status = U_ZERO_ERROR;
    d_->calendar.reset(icu::Calendar::createInstance(*d_->zone, d_->locale, status));
    if (U_FAILURE(status) || !d_->calendar) {
        status = U_ZERO_ERROR;
        d_->calendar.reset(icu::Calendar::createInstance(*d_->zone, icu::Locale::getRoot(), status));
    }
    // A clock time a daylight-saving jump skips moves to the first time that
    // exists after it; a repeated one takes its first occurrence.
    d_->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    d_->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);

    const auto zoned = [&](icu::DateFormat* f) {
        std::unique_ptr<icu::DateFormat> out(f);
        if (out) out->setTimeZone(*d_->zone);
        return out;
    };
    d_->dateTime =
        zoned(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, d_->locale));
    d_->timeOnly = zoned(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, d_->locale));
    d_->fullDate = zoned(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, d_->locale));
    d_->monthTitle = fromSkeleton("MMMMy", d_->locale, *d_->zone);
    d_->summary = fromSkeleton("EEEMMMdjmm", d_->locale, *d_->zone);
    status = U_ZERO_ERROR;
    d_->abbreviation = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("z"), d_->locale, status);
    if (U_FAILURE(status)) {
        d_->abbreviation.reset();
    } else {
        d_->abbreviation->setTimeZone(*d_->zone);
    }

    status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(d_->locale, status);
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString* names = symbols.getShortWeekdays(count);
        // ICU lists them from index 1 (Sunday).
        for (int32_t i = 1; i < count && i <= 7; ++i) d_->shortWeekdays.push_back(icuText(names[i]));
    }
    if (d_->shortWeekdays.size() != 7) d_->shortWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
}

ScheduleCalendar::~ScheduleCalendar() = default;

std::shared_ptr<const ScheduleCalendar> ScheduleCalendar::system() {
    static const auto calendar = std::make_shared<const ScheduleCalendar>("", "", Clock::system());
    return calendar;
}

const std::string& ScheduleCalendar::zoneId() const { return d_->zoneId; }
const Clock& ScheduleCalendar::clock() const { return *d_->clock; }

ScheduleCalendar::HourMinute ScheduleCalendar::hourMinute(double at) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(at)) return {};
    UErrorCode status = U_ZERO_ERROR;
    HourMinute out{d_->calendar->get(UCAL_HOUR_OF_DAY, status), d_->calendar->get(UCAL_MINUTE, status)};
    if (U_FAILURE(status)) return {};
    return out;
}

std::optional<double> ScheduleCalendar::onDay(double day, int hour, int minute) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(day)) return std::nullopt;
    d_->clockTime(hour, minute);
    return d_->time();
}

std::optional<double> ScheduleCalendar::addDays(double at, int days) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(at)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    d_->calendar->add(UCAL_DATE, days, status);
    if (U_FAILURE(status)) return std::nullopt;
    return d_->time();
}

double ScheduleCalendar::startOfDay(double at) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(at)) return at;
    d_->clockTime(0, 0);
    return d_->time().value_or(at);
}

ScheduleCalendar::Month ScheduleCalendar::month(double at) const {
    std::lock_guard lock(d_->lock);
    Month out{at, 30, 0};
    if (!d_->place(at)) return out;
    d_->calendar->set(UCAL_DATE, 1);
    d_->clockTime(0, 0);
    const auto start = d_->time();
    if (!start) return out;
    out.start = *start;
    UErrorCode status = U_ZERO_ERROR;
    const int days = d_->calendar->getActualMaximum(UCAL_DATE, status);
    if (U_SUCCESS(status) && days > 0) out.days = days;
    status = U_ZERO_ERROR;
    const int weekday = d_->calendar->get(UCAL_DAY_OF_WEEK, status);
    const int first = d_->calendar->getFirstDayOfWeek(status);
    if (U_SUCCESS(status)) out.lead = (weekday - first + 7) % 7;
    return out;
}

std::optional<double> ScheduleCalendar::dayOfMonth(double monthStart, int day) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(monthStart)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    d_->calendar->add(UCAL_DATE, day - 1, status);
    if (U_FAILURE(status)) return std::nullopt;
    d_->clockTime(0, 0);
    return d_->time();
}

std::optional<double> ScheduleCalendar::addMonths(double monthStart, int months) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(monthStart)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    d_->calendar->add(UCAL_MONTH, months, status);
    if (U_FAILURE(status)) return std::nullopt;
    return d_->time();
}

int ScheduleCalendar::firstWeekday() const {
    std::lock_guard lock(d_->lock);
    UErrorCode status = U_ZERO_ERROR;
    const int first = d_->calendar->getFirstDayOfWeek(status);
    return U_SUCCESS(status) ? first : 1;
}

int ScheduleCalendar::weekday(double at) const {
    std::lock_guard lock(d_->lock);
    if (!d_->place(at)) return 1;
    UErrorCode status = U_ZERO_ERROR;
    const int day = d_->calendar->get(UCAL_DAY_OF_WEEK, status);
    return U_SUCCESS(status) ? day : 1;
}

std::vector<std::string> ScheduleCalendar::shortWeekdays() const { return d_->shortWeekdays; }

std::vector<std::string> ScheduleCalendar::weekdayHeads() const {
    const int first = firstWeekday();
    std::vector<std::string> heads;
    for (int i = 0; i < 7; ++i) heads.push_back(d_->shortWeekdays[static_cast<std::size_t>((i + first - 1) % 7)]);
    return heads;
}

std::string ScheduleCalendar::zoneWords() const { return zoneWords(d_->clock->now()); }

std::string ScheduleCalendar::zoneWords(double at) const {
    std::string place;
    std::string last;
    for (std::size_t from = 0; from <= d_->zoneId.size();) {
        auto slash = d_->zoneId.find('/', from);
        if (slash == std::string::npos) slash = d_->zoneId.size();
        if (slash > from) last = d_->zoneId.substr(from, slash - from);
        from = slash + 1;
    }
    place = last.empty() ? d_->zoneId : last;
    for (auto& c : place) {
        if (c == '_') c = ' ';
    }
    std::string abbreviation;
    {
        std::lock_guard lock(d_->lock);
        if (d_->abbreviation && std::isfinite(at)) {
            icu::UnicodeString out;
            d_->abbreviation->format(at * 1000.0, out);
            abbreviation = icuText(out);
        }
    }
    if (abbreviation.empty() || abbreviation == place) return place;
    return place + " (" + abbreviation + ")";
}

std::string ScheduleCalendar::dateTime(double at) const {
    std::lock_guard lock(d_->lock);
    return d_->format(d_->dateTime, at);
}
std::string ScheduleCalendar::timeOnly(double at) const {
    std::lock_guard lock(d_->lock);
    return d_->format(d_->timeOnly, at);
}
std::string ScheduleCalendar::monthTitle(double at) const {
    std::lock_guard lock(d_->lock);
    return d_->format(d_->monthTitle, at);
}
std::string ScheduleCalendar::fullDate(double at) const {
    std::lock_guard lock(d_->lock);
    return d_->format(d_->fullDate, at);
}
std::string ScheduleCalendar::summary(double at) const {
    std::lock_guard lock(d_->lock);
    return d_->format(d_->summary, at);
}

}  // namespace tavik
