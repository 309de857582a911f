#include "core/shell/room_gate.h"

#include <utility>
#include <vector>

namespace tavik {

std::shared_ptr<RoomGate> RoomGate::make(InboxWillChange& inbox, bool open) {
    std::shared_ptr<RoomGate> gate(new RoomGate(open));
    gate->sub_ = inbox.add([weak = std::weak_ptr<RoomGate>(gate)] {
        if (auto held = weak.lock()) held->heard();
    });
    return gate;
}

void RoomGate::heard() {
    if (isOpen_) {
        objectWillChange_.notify();
    } else {
        missed_ = true;
    }
}

void RoomGate::set(bool open) {
    if (open == isOpen_) return;
    isOpen_ = open;
    if (open && missed_) {
        missed_ = false;
        objectWillChange_.notify();
    }
}

std::shared_ptr<RoomGate> RoomGates::gate(OSWorld world, RoomGate::InboxWillChange& inbox, bool open) {
    auto& slot = gates_[world.value()];
    if (!slot) slot = RoomGate::make(inbox, open);
    return slot;
}

void RoomGates::sync(const std::function<bool(OSWorld)>& shouldOpen) {
    // A gate that opens may make its views ask for another world's gate; walk
    // the table as it stood on entry.
    std::vector<std::pair<OSWorld, std::shared_ptr<RoomGate>>> standing;
    standing.reserve(gates_.size());
    for (const auto& [world, gate] : gates_) standing.emplace_back(world, gate);
    for (const auto& [world, gate] : standing) gate->set(shouldOpen(world));
}

std::shared_ptr<RoomGate> LeadGates::gate(const std::string& key, RoomGate::InboxWillChange& inbox, bool open) {
    auto& slot = gates_[key];
    if (!slot) slot = RoomGate::make(inbox, open);
    return slot;
}

void LeadGates::sync(const std::string& open, const std::set<std::string>& keep, bool active) {
    // As the table stood on entry: a replay's observers may ask for gates.
    const std::vector<std::pair<std::string, std::shared_ptr<RoomGate>>> standing(gates_.begin(), gates_.end());
    for (const auto& [key, gate] : standing) {
        if (keep.count(key) != 0 || key == open || key.empty()) {
            gate->set(active && key == open);
            continue;
        }
        // Only this entry: a gate made afresh under the key meanwhile stays.
        auto it = gates_.find(key);
        if (it != gates_.end() && it->second == gate) gates_.erase(it);
    }
}

}  // namespace tavik
