#include "core/messaging/schedule_calendar.h"

#include "core/util/clock.h"

#include <cmath>

namespace tavik {

struct ScheduleCalendar::Impl {
    std::string zone;
    const Clock* clock;
};

ScheduleCalendar::ScheduleCalendar(const std::string& zone, const std::string&, const Clock& clock)
    : d_(std::make_unique<Impl>(Impl{zone, &clock})) {}
ScheduleCalendar::~ScheduleCalendar() = default;

std::shared_ptr<const ScheduleCalendar> ScheduleCalendar::system() {
    static const auto calendar = std::make_shared<const ScheduleCalendar>("", "", Clock::system());
    return calendar;
}

const std::string& ScheduleCalendar::zoneId() const { return d_->zone; }
const Clock& ScheduleCalendar::clock() const { return *d_->clock; }
ScheduleCalendar::HourMinute ScheduleCalendar::hourMinute(double) const { return {}; }
std::optional<double> ScheduleCalendar::onDay(double day, int, int) const { return day; }
std::optional<double> ScheduleCalendar::addDays(double at, int days) const { return at + days * 86400.0; }
double ScheduleCalendar::startOfDay(double at) const { return std::floor(at / 86400) * 86400; }
ScheduleCalendar::Month ScheduleCalendar::month(double at) const { return {at, 30, 0}; }
std::optional<double> ScheduleCalendar::dayOfMonth(double monthStart, int day) const {
    return monthStart + (day - 1) * 86400.0;
}
std::optional<double> ScheduleCalendar::addMonths(double monthStart, int) const { return monthStart; }
int ScheduleCalendar::firstWeekday() const { return 1; }
int ScheduleCalendar::weekday(double) const { return 1; }
std::vector<std::string> ScheduleCalendar::shortWeekdays() const { return {}; }
std::vector<std::string> ScheduleCalendar::weekdayHeads() const { return {}; }
std::string ScheduleCalendar::zoneWords() const { return d_->zone; }
std::string ScheduleCalendar::zoneWords(double) const { return d_->zone; }
std::string ScheduleCalendar::dateTime(double) const { return {}; }
std::string ScheduleCalendar::timeOnly(double) const { return {}; }
std::string ScheduleCalendar::monthTitle(double) const { return {}; }
std::string ScheduleCalendar::fullDate(double) const { return {}; }
std::string ScheduleCalendar::summary(double) const { return {}; }

}  // namespace tavik
