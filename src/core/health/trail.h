#pragma once
// The breadcrumb trail: the last 24 things the user did ("asked the brain",
// "made a board"), each stamped with the local wall-clock time "HH:mm:ss".
// Memory only, any thread; never fails.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tavik {

class Clock;

class Trail {
public:
    static constexpr size_t kKeep = 24;

    static Trail& shared();
    Trail();
    explicit Trail(const Clock& clock);

    void mark(const std::string& phrase);
    // Oldest first.
    std::vector<std::string> items() const;

    // The clock's time in this machine's time zone as "HH:mm:ss".
    static std::string stamp(const Clock& clock);

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::deque<std::string> items_;
};

}  // namespace tavik
