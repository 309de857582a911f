#pragma once
// Holds the AI usage notice the user currently sees, refreshes it without
// flooding the gateway (at most one fetch in flight, at least 45 s between
// attempts), remembers which notice the user waved away, and never lets a
// late answer, or one for an account that is no longer current, overwrite
// newer state.
//
// Lives on the main thread: every member is called there, and `fetch` hands
// its answer back there. Observers are told after every change.
#include "core/gateway/ai_usage_notice.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class Clock;

class AIUsageNoticeStore : public std::enable_shared_from_this<AIUsageNoticeStore> {
public:
    // The identity the allowance belongs to; empty: nobody to fetch for.
    using CurrentIdentity = std::function<std::string()>;
    // Called once with the answer (a notice or none) or with the error.
    using Done = std::function<void(std::optional<AIUsageNotice> notice, std::exception_ptr error)>;
    // Starts a fetch; `done` must run exactly once, on the main thread.
    using Fetch = std::function<void(Done done)>;

    static constexpr double kMinimumInterval = 45.0;
    static constexpr const char* kErrorText =
        "Couldn\u2019t refresh AI usage. Your last confirmed status is shown when available.";

    static std::shared_ptr<AIUsageNoticeStore> create(CurrentIdentity currentIdentity, Fetch fetch);
    static std::shared_ptr<AIUsageNoticeStore> create(CurrentIdentity currentIdentity, Fetch fetch, const Clock& clock);

    const std::optional<AIUsageNotice>& notice() const { return notice_; }
    const std::optional<std::string>& error() const { return error_; }
    bool busy() const { return busy_; }
    std::optional<double> checkedAt() const { return checkedAt_; }
    const std::string& identity() const { return identity_; }
    const std::optional<std::string>& dismissedID() const { return dismissedID_; }
    std::uint64_t generation() const { return generation_; }
    std::optional<double> lastAttempt() const { return lastAttempt_; }

    // A notice is held, no error, and it is not the one dismissed.
    bool isVisible() const;
    void dismiss();
    // Starts a fetch when the identity, the busy flag and the minimum interval
    // allow (`force` skips the interval). Returns before the answer arrives.
    void refresh(bool force = false);

    // The observer is told after every change while the returned subscription lasts.
    [[nodiscard]] Subscription addObserver(std::function<void()> observer);

private:
    AIUsageNoticeStore(CurrentIdentity currentIdentity, Fetch fetch, const Clock& clock);
    void apply(std::uint64_t ticket, const std::string& requestIdentity, std::optional<AIUsageNotice> notice,
               std::exception_ptr error);
    void changed();

    CurrentIdentity currentIdentity_;
    Fetch fetch_;
    const Clock& clock_;

    std::optional<AIUsageNotice> notice_;
    std::optional<std::string> error_;
    bool busy_ = false;
    std::optional<double> checkedAt_;
    std::string identity_;
    std::optional<std::string> dismissedID_;
    std::uint64_t generation_ = 0;
    std::optional<double> lastAttempt_;

    Subscribers<> observers_;
};

}  // namespace tavik
