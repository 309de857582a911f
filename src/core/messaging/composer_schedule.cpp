#include "core/messaging/composer_schedule.h"

#include "core/messaging/composer_model.h"
#include "core/messaging/ig_send.h"
#include "core/messaging/schedule_calendar.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace tavik {
namespace {

// A whole decimal number: an optional sign and digits that fit 64 bits.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t from = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        from = 1;
    }
    if (from == text.size()) return std::nullopt;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    const std::string digits = (negative ? "-" : "") + text.substr(from);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

struct TypedTime {
    int hour = 0;  // 0-23
    int minute = 0;
};

// A 12-hour clock time as typed: "9", "930", "9:30", "9:30 pm", "12am".
std::optional<TypedTime> readTime(const std::string& typed, bool pm) {
    std::string text;
    for (const char c : typed) {
        if (c != ' ') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto endsWith = [&](const char* suffix) { return text.size() >= 2 && text.ends_with(suffix); };
    if (endsWith("pm")) {
        text.resize(text.size() - 2);
        pm = true;
    } else if (endsWith("am")) {
        text.resize(text.size() - 2);
        pm = false;
    }

    std::int64_t hour = 0;
    std::int64_t minute = 0;
    if (text.find(':') != std::string::npos) {
        std::vector<std::string> pieces;
        for (std::size_t from = 0;;) {
            const auto colon = text.find(':', from);
            pieces.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
        if (pieces.size() != 2) return std::nullopt;
        const auto h = wholeNumber(pieces[0]);
        const auto m = wholeNumber(pieces[1]);
        if (!h || !m) return std::nullopt;
        hour = *h;
        minute = *m;
        if (hour < 0 || hour > 12 || minute < 0 || minute > 59) return std::nullopt;
    } else {
        const auto n = wholeNumber(text);
        if (!n) return std::nullopt;
        if (text.size() > 2) {
            hour = *n / 100;
            minute = *n % 100;
        } else {
            hour = *n;
        }
        if (hour < 1 || hour > 12 || minute < 0 || minute > 59) return std::nullopt;
    }
    const int base = pm ? 12 : 0;
    return TypedTime{base + static_cast<int>(hour < 12 ? hour : hour - 12), static_cast<int>(minute)};
}

}  // namespace

ComposerSchedule::ComposerSchedule(ComposerModel& model, std::shared_ptr<const ScheduleCalendar> calendar)
    : model_(model), calendar_(std::move(calendar)), calMonth_(model.clock().now()) {}

ComposerSchedule::~ComposerSchedule() = default;

double ComposerSchedule::now() const { return model_.clock().now(); }

// Choosing the moment

double ComposerSchedule::defaultScheduleTime() const {
    const double at = now();
    const auto nine = calendar_->onDay(at, 9, 0);
    double candidate = nine.value_or(at);
    if (nine && *nine <= at + 1800) candidate = calendar_->addDays(*nine, 1).value_or(*nine);
    const double edge = model_.windowEdge();
    if (edge > at + 60 && edge - 60 < candidate) return edge - 60;
    return candidate;
}

double ComposerSchedule::shownMoment() const { return scheduleAt_.get().value_or(defaultScheduleTime()); }

ComposerSchedule::ClockText ComposerSchedule::clock(double at) const {
    const auto hm = calendar_->hourMinute(at);
    const int twelve = hm.hour % 12 == 0 ? 12 : hm.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", twelve, hm.minute);
    return {text, hm.hour >= 12};
}

void ComposerSchedule::openScheduler() {
    if (model_.draft().get() == "/") model_.setDraft(std::string());
    const double start = shownMoment();
    cardShown(start);
    model_.closeSlash();
    scheduleAt_ = start;
}

void ComposerSchedule::toggleScheduler() {
    if (!scheduleAt_.get()) {
        openScheduler();
    } else {
        closeScheduler();
    }
}

void ComposerSchedule::closeScheduler() {
    scheduleAt_ = std::nullopt;
    scheduleNote_ = std::string();
}

void ComposerSchedule::setDay(double day) {
    const auto hm = calendar_->hourMinute(shownMoment());
    scheduleAt_ = calendar_->onDay(day, hm.hour, hm.minute);
}

bool ComposerSchedule::setTime(const std::string& text, bool pm) {
    const auto time = readTime(text, pm);
    if (!time) return false;
    scheduleAt_ = calendar_->onDay(shownMoment(), time->hour, time->minute);
    return true;
}

void ComposerSchedule::setTimeText(const std::string& text) { timeText_ = text; }
void ComposerSchedule::setCancelOnReply(bool on) { cancelOnReply_ = on; }
void ComposerSchedule::setCalMonth(double at) { calMonth_ = at; }

void ComposerSchedule::cardShown(double moment) {
    calMonth_ = moment;
    timeText_ = clock(moment).text;
}

void ComposerSchedule::clearNote() { scheduleNote_ = std::string(); }

// Handing over

void ComposerSchedule::scheduleSend() {
    const auto at = scheduleAt_.get();
    if (!model_.canSend() || !at) return;
    std::string text = utf8::trimmed(model_.draft().get());
    for (const auto& attached : model_.attached().get()) {
        if (attached.url.empty()) continue;
        if (!text.empty()) text += ' ';
        text += attached.url;
    }
    if (igsid_.get().empty()) {
        scheduleNote_ = std::string(kNoAddress);
        return;
    }
    // The window comes first: a moment past it is refused as such even when
    // it has also gone by.
    const double edge = model_.windowEdge();
    if (*at > edge) {
        scheduleNote_ = std::string(kPastWindow) + calendar_->dateTime(edge) + ".";
        return;
    }
    if (*at <= now() + 30) {
        scheduleNote_ = std::string(kInFuture);
        return;
    }
    model_.start([this, guard = alive_.watch(), to = igsid_.get(), text, at = *at, cancel = cancelOnReply_.get()] {
        auto outcome = IGSchedule::schedule(to, text, at, cancel);
        MainThread::post([this, guard, outcome = std::move(outcome)] {
            if (!guard.lock()) return;
            if (outcome.ok) {
                model_.setDraft(std::string());
                model_.attached_ = std::vector<ComposerModel::Attached>{};
                scheduleAt_ = std::nullopt;
                scheduleNote_ = std::string();
            } else {
                scheduleNote_ = outcome.error;
            }
            loadScheduled();
        });
    });
}

// The lists

void ComposerSchedule::loadScheduled() { load(nullptr); }

void ComposerSchedule::load(std::function<void()> then) {
    model_.start([this, guard = alive_.watch(), db = model_.db_, person = model_.personId(), then = std::move(then)] {
        const std::string igsid = IGSend::recipient(*db, person).value_or("");
        auto listing = igsid.empty() ? IGSchedule::Listing{} : IGSchedule::list(igsid);
        MainThread::post([this, guard, person, igsid, listing = std::move(listing), then] {
            if (!guard.lock()) return;
            // A load for the lead shown before is of no use to this one.
            if (person == model_.personId()) {
                igsid_ = igsid;
                setLists(listing.pending, listing.done);
            }
            if (then) then();
        });
    });
}

void ComposerSchedule::setLists(std::vector<ScheduledMessage> pending, std::vector<ScheduledMessage> done) {
    pending_ = std::move(pending);
    done_ = std::move(done);
    restartRefresh();
}

std::vector<ScheduledMessage> ComposerSchedule::recentDone() const {
    const double since = now() - kRecentSeconds;
    std::vector<ScheduledMessage> out;
    for (const auto& m : done_.get()) {
        if (m.doneAt > since && std::find(hidden_.begin(), hidden_.end(), m.id) == hidden_.end()) out.push_back(m);
    }
    return out;
}

std::vector<ComposerSchedule::Row> ComposerSchedule::scheduledRows() const {
    std::vector<Row> rows;
    for (const auto& m : pending_.get()) rows.push_back({m, false});
    for (auto& m : recentDone()) rows.push_back({std::move(m), true});
    return rows;
}

void ComposerSchedule::cancelScheduled(const std::string& id) {
    model_.start([this, guard = alive_.watch(), id] {
        IGSchedule::cancel(id);
        MainThread::post([this, guard, id] {
            if (!guard.lock()) return;
            load([this, guard, id] {
                // The gateway's answer to the cancel says nothing; the list
                // does. Still pending means it was not cancelled, and two
                // empty lists cannot tell a cancel from a failed listing.
                const auto listed = [&](const std::vector<ScheduledMessage>& list) {
                    return std::any_of(list.begin(), list.end(), [&](const auto& m) { return m.id == id; });
                };
                const bool gone = listed(done_.get()) || (!listed(pending_.get()) && !pending_.get().empty());
                if (!gone) return;
                cancelNote_ = std::string(kCancelled);
                const auto generation = ++noteGeneration_;
                model_.env_.delays->after(kCancelNoteSeconds, [this, guard, generation] {
                    if (guard.lock() && generation == noteGeneration_) cancelNote_ = std::string();
                });
            });
        });
    });
}

void ComposerSchedule::hideFinished(const std::string& id) {
    if (std::find(hidden_.begin(), hidden_.end(), id) != hidden_.end()) return;
    hidden_.push_back(id);
    // The rows depend on the hidden set as on the tick.
    doneTick_ = doneTick_.get() + 1;
}

// The tasks

void ComposerSchedule::appear() {
    onScreen_ = true;
    conversationTask();
}

void ComposerSchedule::disappear() {
    onScreen_ = false;
    refreshRunning_ = false;
    ++refreshGeneration_;
}

void ComposerSchedule::threadChanged() {
    hidden_.clear();
    // Nothing of the previous lead may be scheduled to, or listed, for this one.
    igsid_ = std::string();
    setLists({}, {});
    if (onScreen_) {
        conversationTask();
    } else {
        closeScheduler();
    }
}

void ComposerSchedule::conversationTask() {
    closeScheduler();
    loadScheduled();
    restartRefresh();
}

std::string ComposerSchedule::refreshKey() const {
    std::string key;
    for (const auto& m : pending_.get()) {
        if (!key.empty()) key += ',';
        key += m.id;
    }
    return key + "|" + std::to_string(done_.get().size());
}

void ComposerSchedule::restartRefresh() {
    if (!onScreen_) return;
    const auto key = refreshKey();
    if (refreshRunning_ && key == refreshKey_) return;
    refreshKey_ = key;
    const auto generation = ++refreshGeneration_;
    refreshRunning_ = false;
    if (pending_.get().empty() && recentDone().empty()) return;
    const double at = now();
    double wake = at + kRefreshSeconds;
    if (!pending_.get().empty()) {
        double earliest = pending_.get().front().at;
        for (const auto& m : pending_.get()) earliest = std::min(earliest, m.at);
        const double due = earliest + 3;
        if (due > at && due < at + kRefreshSeconds) wake = due;
    }
    scheduleWake(generation, wake);
}

void ComposerSchedule::scheduleWake(unsigned long long generation, double wakeAt) {
    refreshRunning_ = true;
    model_.env_.delays->after(std::max(wakeAt - now(), 1.0), [this, guard = alive_.watch(), generation] {
        if (guard.lock()) refreshWake(generation);
    });
}

void ComposerSchedule::refreshWake(unsigned long long generation) {
    if (generation != refreshGeneration_ || !onScreen_) return;
    load([this, guard = alive_.watch(), generation] {
        if (!guard.lock()) return;
        doneTick_ = doneTick_.get() + 1;
        // A load that changed the lists started a fresh refresh already.
        if (generation != refreshGeneration_ || !onScreen_) return;
        if (pending_.get().empty() && recentDone().empty()) {
            refreshRunning_ = false;
            return;
        }
        scheduleWake(generation, now() + kRefreshSeconds);
    });
}

}  // namespace tavik
