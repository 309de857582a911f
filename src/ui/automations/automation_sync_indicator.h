#pragma once
// The small badge that says whether the automation edits reached the server
// engine: nothing when all is sent, "Syncing changes…" while a change waits
// or a push is out, and "Changes not synced" after a push failed, a button
// whose popover explains the risk and offers "Retry sync".
//
// It follows the push state by reading it every 2 s, from the moment it is
// made, while its room is not parked; in a parked room it shows nothing and
// reads nothing. Main thread only; the retry's push runs off it.
#include "core/util/main_thread.h"
#include "ui/design/os_button.h"
#include "ui/design/os_popover.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;

namespace tavik {

class DelayScheduler;

class AutomationSyncIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRereadSeconds = 2;

    enum class State { idle, syncing, failed };

    // Re-reads on `scheduler`'s timers; without one, on Qt timers of its own.
    explicit AutomationSyncIndicator(DelayScheduler* scheduler = nullptr, QWidget* parent = nullptr);
    ~AutomationSyncIndicator() override;

    // As of the last reading.
    State state() const { return state_; }
    // The words on show; empty when idle or parked.
    QString text() const;
    // Reads the push state now (the timer does it every 2 s).
    void refresh();

    // The "Changes not synced" button; pressing it opens the popover.
    OSButton* failedButton() const { return failed_; }
    // The failure popover while it is open, else null.
    OSPopover* popover() const { return popover_.data(); }
    // The popover's line that quotes the failed push, while it is open.
    QLabel* failureDetail() const { return detail_.data(); }
    // "Retry sync" in the open popover, else null.
    OSButton* retryButton() const { return retry_.data(); }

protected:
    bool event(QEvent* e) override;

private:
    bool parked() const;
    void display(State state, const QString& lastPush);
    void openFailure();
    void retry();
    // Starts the 2 s readings unless they run; a parked room stops them.
    void keepReading();

    DelayScheduler* scheduler_;
    std::unique_ptr<DelayScheduler> ownTimers_;
    // A reading timer that finds another generation is left over from a
    // parking and does nothing.
    std::uint64_t readingGeneration_ = 0;
    bool reading_ = false;
    State state_ = State::idle;
    OSButton* failed_;
    QWidget* syncing_;
    QPointer<OSPopover> popover_;
    QPointer<QLabel> detail_;
    QPointer<OSButton> retry_;
    PostGuard guard_;
};

}  // namespace tavik
