#pragma once
// Where the automation store hands its committed changes to the exchange
// with the server automation engine: `pushSoon` asks for a push of every
// definition shortly after the last edit, `removed` queues an automation's
// removal on the server. The exchange installs its hooks at start-up; until
// it has, the first call notes in the health log that automation changes
// are not sent to the server yet, so the gap shows instead of passing for a
// sent change.
#include <functional>
#include <string>

namespace tavik {

class AutomationSync {
public:
    AutomationSync() = delete;

    struct Hooks {
        std::function<void()> pushSoon;
        std::function<void(const std::string& automationId)> removed;
    };

    // Replaces the hooks; empty hooks take them away again. Any thread.
    static void install(Hooks hooks);

    // Both run the installed hook on the caller's thread; any thread.
    static void pushSoon();
    static void removed(const std::string& automationId);

    // The message noted while no exchange is installed.
    static constexpr const char* kNotSentNote = "Automation changes are not sent to the server yet.";
};

}  // namespace tavik
