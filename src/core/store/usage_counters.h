#pragma once
// Named counters of how often something happened on this machine, kept in
// memory and saved to "usage.json" in the workspace folder after every change.
// They travel only inside the hourly vitals report. Any thread may bump; a
// bump never fails towards the caller.
//
// For every name, the counter "first." + name holds the wall-clock time of its
// first positive bump in whole milliseconds since 1970 (never for "launches").
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace tavik {

class Clock;

class UsageCounters {
public:
    // The process-wide counters, in the workspace folder's "usage.json".
    static UsageCounters& shared();

    explicit UsageCounters(std::filesystem::path file);
    UsageCounters(std::filesystem::path file, const Clock& clock);

    void bump(const std::string& name, std::int64_t amount = 1);

    // All counters as they stand.
    std::map<std::string, std::int64_t> counts() const;
    // One counter, 0 when absent.
    std::int64_t count(const std::string& name) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> counts_;
    std::mutex saveMutex_;
    std::uint64_t generation_ = 0;  // under mutex_
    std::uint64_t saved_ = 0;       // under saveMutex_
};

}  // namespace tavik
