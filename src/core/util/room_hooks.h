#pragma once
// Two process-wide hooks that the program installs once its window exists:
// one brings the workspace forward at a room (and a conversation), the other
// names the conversation or team room the person is looking at. Notifications,
// widgets and read marks call them without knowing the window.
#include <functional>
#include <optional>
#include <string>

namespace tavik {

class RoomHooks {
public:
    using OpenRoom = std::function<void(const std::string& section, const std::optional<std::string>& threadId)>;
    using FocusedRoom = std::function<std::optional<std::string>()>;

    static void installOpenRoom(OpenRoom hook);
    static void installFocusedRoom(FocusedRoom hook);
    // False when no window has installed the hook yet.
    static bool openRoom(const std::string& section, const std::optional<std::string>& threadId = std::nullopt);
    // Nothing while no window has installed the hook.
    static std::optional<std::string> focusedRoom();
};

}  // namespace tavik
