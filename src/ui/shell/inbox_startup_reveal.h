#pragma once
// Wraps the workspace while it starts on the inbox. It tells its content
// that the workspace is decoding its launch (`startupDecode`, while the clock
// holds the inbox) and that the launch is ready, runs the reveal from the
// moment it is shown (and again whenever launch readiness, the application's
// activity or the hold changes), and repaints the covered pieces as the
// dissolve moves.
//
// The kit's pieces learn of the reveal through `installPieces`: a covered
// piece draws the reveal's placeholder, and during the dissolve the content
// and the placeholder each show through their own cells of the mask.
#include "core/shell/inbox_startup_clock.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace tavik {

class AppActivity;
class Boot;
class DelayScheduler;
class LaunchTuning;

class InboxStartupReveal : public QWidget {
public:
    InboxStartupReveal(InboxStartupClock& clock, QWidget* content, InboxStartupClock::PrepareChats prepareChats,
                       QWidget* parent = nullptr);
    ~InboxStartupReveal() override;

    QWidget* content() const { return content_; }

    // Points the kit's pieces at `clock` (null: nothing is covered any more)
    // and repaints the windows whenever the clock moves.
    static void installPieces(InboxStartupClock* clock);
    // The program's start-up: makes the shared clock from the launch and
    // installs the pieces over it. Called once, before the main window is
    // built.
    static void installShared(DelayScheduler& scheduler, Boot& boot, const LaunchTuning& tuning, AppActivity& activity,
                              std::vector<std::string> arguments);

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applyEnvironment();

    InboxStartupClock& clock_;
    QWidget* content_;
    InboxStartupClock::PrepareChats prepareChats_;
    std::unique_ptr<InboxStartupClock::Driving> driving_;
    Subscription veilWatch_;
};

}  // namespace tavik
