#pragma once
// Instagram accounts kept out of the inbox (a friend, family, a known
// spammer), by handle. The stored handle is lower-case without its leading
// "@"; the inbox queries compare people's handles the same way. A change asks
// the live inbox for a full reload so the conversations leave or come back at
// once.
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class ExcludedAccounts {
public:
    ExcludedAccounts() = delete;

    // Trimmed, lower-cased, one leading "@" removed.
    static std::string key(const std::string& handle);
    // Excludes the handle (again: replaces its note, excluder and time), by
    // the current member. False for a blank handle or a refused write.
    static bool add(TavikDB& db, const std::string& handle, const std::string& note, const Clock& clock);
    // Lets the handle back in; true when the delete committed, also for a
    // handle that was not on the list.
    static bool remove(TavikDB& db, const std::string& handle);
};

}  // namespace tavik
