#include "core/messaging/composer_schedule.h"

#include "core/messaging/composer_model.h"
#include "core/messaging/schedule_calendar.h"

namespace tavik {

ComposerSchedule::ComposerSchedule(ComposerModel& model, std::shared_ptr<const ScheduleCalendar> calendar)
    : model_(model), calendar_(std::move(calendar)) {}
ComposerSchedule::~ComposerSchedule() = default;

double ComposerSchedule::defaultScheduleTime() const { return 0; }
double ComposerSchedule::shownMoment() const { return scheduleAt_.get().value_or(defaultScheduleTime()); }
ComposerSchedule::ClockText ComposerSchedule::clock(double) const { return {"9:00", false}; }
void ComposerSchedule::openScheduler() {}
void ComposerSchedule::toggleScheduler() {}
void ComposerSchedule::closeScheduler() {}
void ComposerSchedule::setDay(double) {}
bool ComposerSchedule::setTime(const std::string&, bool) { return false; }
void ComposerSchedule::setTimeText(const std::string& text) { timeText_ = text; }
void ComposerSchedule::setCancelOnReply(bool on) { cancelOnReply_ = on; }
void ComposerSchedule::setCalMonth(double at) { calMonth_ = at; }
void ComposerSchedule::cardShown(double) {}
void ComposerSchedule::clearNote() { scheduleNote_ = std::string(); }
void ComposerSchedule::scheduleSend() {}
void ComposerSchedule::loadScheduled() {}
void ComposerSchedule::setLists(std::vector<ScheduledMessage> pending, std::vector<ScheduledMessage> done) {
    pending_ = std::move(pending);
    done_ = std::move(done);
}
std::vector<ScheduledMessage> ComposerSchedule::recentDone() const { return {}; }
std::vector<ComposerSchedule::Row> ComposerSchedule::scheduledRows() const { return {}; }
void ComposerSchedule::cancelScheduled(const std::string&) {}
void ComposerSchedule::hideFinished(const std::string&) {}
void ComposerSchedule::appear() {}
void ComposerSchedule::disappear() {}
void ComposerSchedule::threadChanged() {}

}  // namespace tavik
