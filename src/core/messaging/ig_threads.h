#pragma once
// A person's Instagram thread: found, or created under the id its igsid gives.
#include <optional>
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class IGThreads {
public:
    IGThreads(TavikDB& db, const Clock& clock) : db_(db), clock_(clock) {}

    // The thread, created when asked and the person has an igsid; nothing
    // when there is none or it cannot be written.
    std::optional<std::string> instagram(const std::string& person, bool creating);
    // The person's Instagram thread with the latest message; creates nothing.
    std::optional<std::string> existing(const std::string& person);

private:
    TavikDB& db_;
    const Clock& clock_;
};

}  // namespace tavik
