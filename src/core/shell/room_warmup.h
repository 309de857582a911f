#pragma once
// The launch warm-up: while the veil covers the window, read the knowledge
// index once off the main thread and visit every world of the workspace once
// (then settings' companions, the Ask world and the palette), so that the
// first real switches between rooms are fast. Each finished part is reported
// to `Boot` as a launch phase; the warm-up stops as soon as the launch is
// ready, closing what it opened and putting the shell back on the section it
// found.
//
// Main thread only; delays run on the injected scheduler. One warm-up per
// process: `warmTheApp` is called once, right after `Boot::begin()`.
#include "core/shell/boot.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class ShellModel;

class RoomWarmup {
public:
    // The worlds in visiting order; the same for every role.
    static constexpr std::array<std::string_view, 8> kWorlds = {"analytics",   "inbox",    "team",     "pipeline",
                                                                "automations", "calendar", "payments", "links"};
    static constexpr double kStartDelay = 0.15;
    static constexpr double kGap = 0.06;
    static constexpr double kSettingsHold = 0.5;
    static constexpr double kWorldHold = 0.35;
    static constexpr double kAskHold = 0.6;
    static constexpr double kPaletteHold = 0.4;
    // From the last step to the phase that says the rooms are built.
    static constexpr double kWorldsPhaseDelay = 0.35;

    // Parts built elsewhere; an empty hook is skipped (its phase still completes).
    struct Hooks {
        // Refreshes what the settings pages show; before settings opens.
        std::function<void()> refreshSettingsInfo;
        // Seals the row-height cache once every world has been built.
        std::function<void()> sealRowHeights;
        // Reads the knowledge index statistics (results unused). Worker thread.
        std::function<void()> readIndexStats;
        // Reads the open observations (up to 60), the statistics and the
        // observation counts (results unused). Worker thread.
        std::function<void()> readBrain;
    };

    RoomWarmup(Boot& boot, ShellModel& shell, DelayScheduler& scheduler, Hooks hooks = {});
    // Waits for an index read in flight; later steps and phases are dropped.
    ~RoomWarmup();
    RoomWarmup(const RoomWarmup&) = delete;
    RoomWarmup& operator=(const RoomWarmup&) = delete;

    // Starts the index reads, the library and people phases, and 0.15 s later
    // the room visits. Returns at once.
    void warmTheApp();
    // True from the start of the visits until they stop.
    bool running() const { return started_ && !cancelled_; }

private:
    struct Step {
        std::function<void()> mount;
        std::function<void()> unmount;
        double hold = 0;
    };

    void warmRooms();
    void run(std::size_t index);
    void stop();
    void readOffMain(std::function<void()> read, Boot::Phase phase);

    Boot& boot_;
    ShellModel& shell_;
    DelayScheduler& scheduler_;
    Hooks hooks_;
    std::vector<Step> steps_;
    std::string savedSection_;
    bool started_ = false;
    bool cancelled_ = false;
    PostGuard guard_;
    // Declared last: going first, it waits for an index read in flight.
    std::optional<SerialQueue> indexReads_;
};

}  // namespace tavik
