#pragma once
// The scheduling state of one composer: choosing a moment (a proposal, a day,
// a typed 12-hour clock time) inside the lead's reply window, handing the
// message to the gateway to send later, and the lead's pending and recently
// finished scheduled messages, kept fresh while anything is waiting. Nothing
// of it is stored locally: the messages live on the gateway.
//
// Main thread only. Gateway calls and the recipient lookup block, so they run
// on the composer's task runner and their answers come back through
// `MainThread::post`; answers that arrive after the composer is gone are
// dropped. Two loads may overlap: the last to finish wins.
#include "core/messaging/ig_schedule.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class ComposerModel;
class ScheduleCalendar;

class ComposerSchedule {
public:
    static constexpr const char* kNoAddress = "This person has no Instagram address to send to.";
    static constexpr const char* kPastWindow = "That is past their window. Pick a time before ";
    static constexpr const char* kInFuture = "Pick a time in the future.";
    static constexpr const char* kCancelled = "Message cancelled. It will not be sent.";
    // How long the refresh waits between loads while anything is listed.
    static constexpr double kRefreshSeconds = 10;
    // How long a finished message stays listed after its `doneAt`.
    static constexpr double kRecentSeconds = 120;
    // How long the cancel note shows.
    static constexpr double kCancelNoteSeconds = 3.5;

    // A moment as the 12-hour dial shows it: "9:05" and whether it is PM.
    struct ClockText {
        std::string text;
        bool pm = false;
        bool operator==(const ClockText&) const = default;
    };

    // One line of the scheduled list: a pending message, or one that
    // finished within the last two minutes.
    struct Row {
        ScheduledMessage message;
        bool finished = false;
        bool operator==(const Row&) const = default;
    };

    ComposerSchedule(ComposerModel& model, std::shared_ptr<const ScheduleCalendar> calendar);
    ~ComposerSchedule();
    ComposerSchedule(const ComposerSchedule&) = delete;
    ComposerSchedule& operator=(const ComposerSchedule&) = delete;

    const ScheduleCalendar& calendar() const { return *calendar_; }

    // Seconds since 1970; set exactly while the scheduler card is open.
    const Observed<std::optional<double>>& scheduleAt() const { return scheduleAt_; }
    const Observed<bool>& cancelOnReply() const { return cancelOnReply_; }
    const Observed<std::vector<ScheduledMessage>>& pending() const { return pending_; }
    const Observed<std::vector<ScheduledMessage>>& done() const { return done_; }
    // Raised after every periodic refresh so the finished rows are read again.
    const Observed<int>& doneTick() const { return doneTick_; }
    const Observed<std::string>& scheduleNote() const { return scheduleNote_; }
    // The lead's Instagram-scoped id; "" while unknown or when there is none.
    const Observed<std::string>& igsid() const { return igsid_; }
    // Any moment in the month the card's calendar shows.
    const Observed<double>& calMonth() const { return calMonth_; }
    const Observed<std::string>& timeText() const { return timeText_; }
    const Observed<std::string>& cancelNote() const { return cancelNote_; }

    // The moment first proposed: the next 9:00 more than half an hour away,
    // pulled forward to a minute before the reply window closes when it
    // closes sooner (and more than a minute from now).
    double defaultScheduleTime() const;
    // `scheduleAt`, or the proposal when the card is closed.
    double shownMoment() const;
    ClockText clock(double at) const;

    void openScheduler();
    void toggleScheduler();
    // Closes the card: `scheduleAt` none and the note emptied.
    void closeScheduler();
    // Moves the chosen moment to the local day that holds `day`, keeping its
    // clock time (the proposal's when none is chosen).
    void setDay(double day);
    // Reads a typed 12-hour time; answers whether it was accepted. A refused
    // text changes nothing. `timeText` is never written here.
    bool setTime(const std::string& text, bool pm);
    void setTimeText(const std::string& text);
    void setCancelOnReply(bool on);
    void setCalMonth(double at);
    // The card shows `moment`: the calendar moves to its month and the time
    // field to its clock text.
    void cardShown(double moment);
    void clearNote();

    // Validates and hands the message to the gateway; the composer's send
    // action while the card is open.
    void scheduleSend();
    // Reads the lead's igsid and the gateway's lists again.
    void loadScheduled();
    // Replaces both lists at once (the drive's sample, and each load).
    void setLists(std::vector<ScheduledMessage> pending, std::vector<ScheduledMessage> done);

    // Finished messages whose `doneAt` lies within the last two minutes.
    std::vector<ScheduledMessage> recentDone() const;
    // Pending rows first, then the recent finished ones, in the gateway's order.
    std::vector<Row> scheduledRows() const;
    // Unschedules a pending message on the gateway, reloads, and confirms
    // with a short note only when the reload no longer lists it as pending.
    void cancelScheduled(const std::string& id);
    // The × of a finished row: nothing is left to cancel, so the row is
    // only hidden here (until the composer shows another conversation).
    void hideFinished(const std::string& id);

    // The input row came on screen: the conversation task runs and the
    // refresh follows the lists. `disappear` stops both.
    void appear();
    void disappear();
    // The composer moved to another thread: the card closes and the lists
    // are loaded for the new lead.
    void threadChanged();

private:
    void load(std::function<void()> then);
    void conversationTask();
    void restartRefresh();
    void refreshWake(unsigned long long generation);
    void scheduleWake(unsigned long long generation, double wakeAt);
    std::string refreshKey() const;
    double now() const;

    ComposerModel& model_;
    std::shared_ptr<const ScheduleCalendar> calendar_;

    Observed<std::optional<double>> scheduleAt_;
    Observed<bool> cancelOnReply_{true};
    Observed<std::vector<ScheduledMessage>> pending_;
    Observed<std::vector<ScheduledMessage>> done_;
    Observed<int> doneTick_{0};
    Observed<std::string> scheduleNote_;
    Observed<std::string> igsid_;
    Observed<double> calMonth_{0};
    Observed<std::string> timeText_{"9:00"};
    Observed<std::string> cancelNote_;

    std::vector<std::string> hidden_;
    bool onScreen_ = false;
    std::string refreshKey_;
    bool refreshRunning_ = false;
    unsigned long long refreshGeneration_ = 0;
    unsigned long long noteGeneration_ = 0;
    PostGuard alive_;
};

}  // namespace tavik
