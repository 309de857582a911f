#include "core/util/room_hooks.h"

#include "core/util/locked.h"

namespace tavik {

namespace {

Locked<RoomHooks::OpenRoom>& openRoomSlot() {
    static Locked<RoomHooks::OpenRoom> slot;
    return slot;
}

Locked<RoomHooks::FocusedRoom>& focusedRoomSlot() {
    static Locked<RoomHooks::FocusedRoom> slot;
    return slot;
}

}  // namespace

void RoomHooks::installOpenRoom(OpenRoom hook) { openRoomSlot().set(std::move(hook)); }

void RoomHooks::installFocusedRoom(FocusedRoom hook) { focusedRoomSlot().set(std::move(hook)); }

bool RoomHooks::openRoom(const std::string& section, const std::optional<std::string>& threadId) {
    auto hook = openRoomSlot().get();
    if (!hook) return false;
    hook(section, threadId);
    return true;
}

std::optional<std::string> RoomHooks::focusedRoom() {
    auto hook = focusedRoomSlot().get();
    return hook ? hook() : std::nullopt;
}

}  // namespace tavik
