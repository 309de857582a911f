#pragma once
// Change gates between the inbox model and views that stay built while
// hidden: a parked world, or a lead panel kept behind the selected
// conversation. Such a view observes its gate, never the inbox model.
//
// An open gate passes each inbox change notice straight on. A closed gate
// passes nothing and only notes that it missed something; when it opens again
// it sends exactly one notice if anything was missed, so the view redraws once
// with current data however many changes went by while it was hidden. Opening
// or closing is not itself announced.
//
// What a gate listens to is the inbox model's will-change notice, taken as a
// plain `Subscribers<>` list so the model needs to know nothing of gates. The
// gate's own notice has the same shape, so a view can be handed either.
//
// Main thread only: no locks. The notice arrives on the thread that sends it,
// with no hop to another queue.
#include "core/team/os_world.h"
#include "core/util/subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tavik {

class RoomGate {
public:
    // The inbox model's will-change notice.
    using InboxWillChange = Subscribers<>;

    // A gate is shared between the table that owns it and the views that
    // observe it; the inbox subscription holds it weakly, so the gate, not the
    // inbox model, decides how long it lives, and the subscription ends with it.
    static std::shared_ptr<RoomGate> make(InboxWillChange& inbox, bool open);

    RoomGate(const RoomGate&) = delete;
    RoomGate& operator=(const RoomGate&) = delete;

    bool isOpen() const { return isOpen_; }

    // Same value: nothing. Opening after a miss clears it and sends one
    // notice; closing never notifies.
    void set(bool open);

    // The gate's notice: observers redraw when it fires.
    Subscribers<>& objectWillChange() const { return objectWillChange_; }

private:
    explicit RoomGate(bool open) : isOpen_(open) {}
    void heard();

    mutable Subscribers<> objectWillChange_;
    bool isOpen_;
    // Set only while closed, so false whenever the gate is open.
    bool missed_ = false;
    Subscription sub_;
};

// The gate of each built world, owned by the workspace root. A gate, once
// made, stays as long as the table.
class RoomGates {
public:
    // The world's gate; made with `open` the first time, afterwards returned
    // as it is (`open` is then ignored).
    std::shared_ptr<RoomGate> gate(OSWorld world, RoomGate::InboxWillChange& inbox, bool open);

    // Opens or closes every gate made so far by `shouldOpen(world)`; worlds
    // never built have no gate and are not asked about.
    void sync(const std::function<bool(OSWorld)>& shouldOpen);

private:
    std::map<OSWorld::Value, std::shared_ptr<RoomGate>> gates_;
};

// The gate of each lead panel the inbox world keeps built, by the key of the
// conversation it serves. The empty key is the panel shown while nothing is
// selected; it is never dropped.
class LeadGates {
public:
    // Get-or-make by key, as `RoomGates::gate`.
    std::shared_ptr<RoomGate> gate(const std::string& key, RoomGate::InboxWillChange& inbox, bool open);

    // `open`: the selected conversation's key, empty when none; `keep`: the
    // keys the inbox world keeps built; `active`: whether the inbox world is
    // on screen. Kept keys, the selected key and the empty key stay, and only
    // the selected one is open, and only while `active`; every other gate
    // leaves the table (and dies once no view holds it). A sync that changes
    // nothing sends nothing.
    void sync(const std::string& open, const std::set<std::string>& keep, bool active);

    bool contains(const std::string& key) const { return gates_.count(key) != 0; }

private:
    std::map<std::string, std::shared_ptr<RoomGate>> gates_;
};

}  // namespace tavik
