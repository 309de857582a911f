#pragma once
// The rules of the workspace root: which world the shell's section key names,
// which worlds are built, which one is committed as shown, and the hand-over
// between two worlds. A world, once built, stays built for the life of the
// window; leaving it parks it (invisible, inert, its gate closed).
//
// A switch runs in two steps so the departing world never leaves a blank
// frame: the new world is committed as shown on the next main-thread turn,
// and the old one is parked 0.32 s after that. Both steps go through the
// injected scheduler, so tests drive them on virtual time.
//
// The views own nothing of this: they draw what these answers say and report
// when a world's slot comes on screen (`slotAppeared`). Main thread only.
#include "core/shell/room_gate.h"
#include "core/shell/room_section.h"
#include "core/team/os_world.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class DelayScheduler;
class ShellModel;

class WorldRouting {
public:
    // How long a departing world stays drawn after the next one is committed.
    static constexpr double kParkDelay = 0.32;

    struct Options {
        // True while the start-up reveal keeps the inbox in front and still.
        std::function<bool()> holdsInbox = [] { return false; };
        // The workspace's Instagram connection reports "connected": only then
        // does the inbox row show its number.
        std::function<bool()> instagramConnected = [] { return false; };
    };

    WorldRouting(ShellModel& shell, DelayScheduler& scheduler, RoomGate::InboxWillChange& inbox, Options options);
    WorldRouting(ShellModel& shell, DelayScheduler& scheduler, RoomGate::InboxWillChange& inbox)
        : WorldRouting(shell, scheduler, inbox, Options{}) {}
    WorldRouting(const WorldRouting&) = delete;
    WorldRouting& operator=(const WorldRouting&) = delete;

    // Worlds other than the inbox and analytics live in a transient slot.
    static bool transient(OSWorld world);

    // --- Section ---
    // The world of the shell's key; the inbox when the key names no world.
    OSWorld section() const;
    // The navigation's selection: "inbox" while the reveal holds the inbox,
    // "settings" while settings is open, otherwise the shell's key.
    std::string selection() const;
    // Choosing a row: closes settings, then stores the key in the shell (whose
    // own rule falls back to an offered world).
    void select(const std::string& key);

    // --- Life of the workspace ---
    // The workspace came on screen: builds and commits the current section.
    void appear();
    // A world's slot came on screen: commits it (next turn).
    void slotAppeared(OSWorld world);

    // --- State ---
    std::optional<OSWorld> shown() const { return shown_; }
    std::optional<OSWorld> departing() const { return departing_; }
    const std::vector<OSWorld>& built() const { return built_; }
    bool analyticsBuilt() const { return analyticsBuilt_; }
    bool holdsInbox() const { return options_.holdsInbox(); }

    // --- Visibility ---
    bool showing(OSWorld world) const;
    // May do live work now: its gate is open and its layout follows the window.
    bool roomActive(OSWorld world) const;
    // The worlds with a transient slot, in order of first visit, then the
    // departing world and the section when they are not listed yet.
    std::vector<OSWorld> transientRooms() const;
    // The inbox takes hits and is read by accessibility only while on top.
    bool inboxOnTop() const;
    // Whether the world's content may drop its start-up masks.
    bool roomReleased(OSWorld world) const;
    // False only while the launch veil is up over a section other than the inbox.
    bool launchReady(bool veilVisible) const;
    // Stacking order of a slot: inbox 0, analytics 1, transient 2 (3 on top).
    int zIndex(OSWorld world) const;

    // --- Gates ---
    // The world's gate, made open as `roomActive` says the first time.
    std::shared_ptr<RoomGate> gate(OSWorld world);
    void syncGates();

    // --- Navigation rows ---
    void setInboxCount(std::optional<int> count);
    void setMentions(int mentions);
    std::optional<int> count(OSWorld world) const;
    RoomSection row(OSWorld world) const;
    // The rows of the worlds offered to the signed-in person, in rail order.
    std::vector<RoomSection> rows() const;

    // --- Hooks ---
    // Any of the above may have changed: views redraw.
    Subscribers<>& changed() { return changed_; }
    // Scheduled on the next turn of every switch: a text field of the world
    // being left gives up the keyboard focus.
    std::function<void()> releaseFocus;
    // A world was appended to `built` or analytics was built for the first
    // time: its slot should exist now.
    std::function<void(OSWorld)> onBuilt;

private:
    void sectionChanged();
    void release(OSWorld world);
    void park(std::optional<OSWorld> world);
    bool isBuilt(OSWorld world) const;
    void build(OSWorld world);

    ShellModel& shell_;
    DelayScheduler& scheduler_;
    RoomGate::InboxWillChange& inbox_;
    Options options_;
    std::optional<OSWorld> shown_;
    std::optional<OSWorld> departing_;
    std::vector<OSWorld> built_;
    bool analyticsBuilt_ = false;
    bool appeared_ = false;
    OSWorld lastSection_ = OSWorld::inbox;
    std::optional<int> inboxCount_;
    int mentions_ = 0;
    RoomGates gates_;
    Subscribers<> changed_;
    Subscription sectionWatch_, settingsWatch_;
    // Work scheduled for later does nothing once the routing is gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tavik
