#pragma once
// The vitals: a small health report of this machine sent to the maker's
// service 8 seconds after every launch and then once an hour, only while an
// account is signed in and never in the test-only mode. Which version runs on
// which system, how often the program was launched, the usage counters, the
// degraded areas and the last health notes reduced to short codes (never
// their text). Fire-and-forget: the answer is not read and a failure changes
// nothing.
//
// The report goes to its own fixed address, "/vitals" on the maker's API host
// (an instance may be given another, as tests do), not to the gateway base
// address; the account token travels in the body, so only over HTTPS (or to
// this machine itself).
#include "core/util/clock.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavik {

class SerialQueue;
class UsageCounters;

class OpsReport {
public:
    struct Options {
        UsageCounters* counters = nullptr;  // the shared counters when null
        std::chrono::milliseconds firstDelay{std::chrono::seconds(8)};
        std::chrono::milliseconds interval{std::chrono::hours(1)};
        std::string address;           // empty: `url()`
        const Clock* clock = nullptr;  // the delays' clock; the system's when null
    };

    static OpsReport& shared();
    explicit OpsReport(Options options);
    ~OpsReport();
    OpsReport(const OpsReport&) = delete;
    OpsReport& operator=(const OpsReport&) = delete;

    // Starts the background reporting; a second call does nothing.
    void start();
    // Returns once the work queued so far (a due report included) has run.
    void settle();
    // Builds and sends one report, or returns at once when it may not send.
    // Blocks until the send ends; never throws.
    void report();

    // The service's fixed address.
    static std::string url();
    // The first four words of a message, lower case, joined with "-". Letters,
    // digits and combining marks of any script make words; the rest separates.
    static std::string code(const std::string& message);

private:
    UsageCounters& counters() const;
    void scheduleLocked(std::chrono::milliseconds delay);

    Options options_;
    bool started_ = false;       // on the queue
    std::uint64_t pending_ = 0;  // the next report's delayed-work token, on the queue
    bool stopping_ = false;      // on the queue
    std::unique_ptr<SerialQueue> q_;
};

}  // namespace tavik
