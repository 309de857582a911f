#pragma once
// Where the store says that a document or a secret could not be kept, and
// later that it can be again. The store sits below the health log, so the
// program connects the two at start-up; until then a fault reaches the system
// log and a recovery is silent.
#include <functional>
#include <string>

namespace tavik {

class StoreFaults {
public:
    struct Sink {
        std::function<void(const std::string& area, const std::string& message)> note;
        std::function<void(const std::string& area)> clear;
    };

    // Replaces the sink; an empty sink returns to the system log.
    static void install(Sink sink);

    // The area is degraded until the next clear of the same area.
    static void note(const std::string& area, const std::string& message);
    static void clear(const std::string& area);
};

}  // namespace tavik
