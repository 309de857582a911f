#include "core/gateway/ai_usage_notice_store.h"

#include "core/util/clock.h"

#include <stdexcept>

namespace tavik {

std::shared_ptr<AIUsageNoticeStore> AIUsageNoticeStore::create(CurrentIdentity currentIdentity, Fetch fetch) {
    return create(std::move(currentIdentity), std::move(fetch), Clock::system());
}

std::shared_ptr<AIUsageNoticeStore> AIUsageNoticeStore::create(CurrentIdentity currentIdentity, Fetch fetch,
                                                               const Clock& clock) {
    return std::shared_ptr<AIUsageNoticeStore>(
        new AIUsageNoticeStore(std::move(currentIdentity), std::move(fetch), clock));
}

AIUsageNoticeStore::AIUsageNoticeStore(CurrentIdentity currentIdentity, Fetch fetch, const Clock& clock)
    : currentIdentity_(std::move(currentIdentity)), fetch_(std::move(fetch)), clock_(clock) {}

bool AIUsageNoticeStore::isVisible() const {
    return !error_ && notice_ && (!dismissedID_ || notice_->id != *dismissedID_);
}

void AIUsageNoticeStore::dismiss() {
    if (!notice_) return;
    dismissedID_ = notice_->id;
    changed();
}

void AIUsageNoticeStore::refresh(bool force) {
    auto requestIdentity = currentIdentity_();
    if (requestIdentity != identity_) {
        // A different account never sees the previous one's notice or
        // dismissal, and a fetch still running for it no longer blocks.
        ++generation_;
        identity_ = requestIdentity;
        notice_.reset();
        error_.reset();
        checkedAt_.reset();
        lastAttempt_.reset();
        dismissedID_.reset();
        busy_ = false;
        changed();
    }
    if (requestIdentity.empty() || busy_) return;
    const double now = clock_.now();
    if (!force && lastAttempt_ && now - *lastAttempt_ < kMinimumInterval) return;

    const auto ticket = ++generation_;
    busy_ = true;
    lastAttempt_ = now;
    changed();
    std::weak_ptr<AIUsageNoticeStore> weak = weak_from_this();
    auto done = [weak, ticket, requestIdentity](std::optional<AIUsageNotice> notice, std::exception_ptr error) {
        if (auto self = weak.lock()) self->apply(ticket, requestIdentity, std::move(notice), std::move(error));
    };
    if (!fetch_) {
        done(std::nullopt, std::make_exception_ptr(std::runtime_error("no allowance source")));
        return;
    }
    try {
        fetch_(done);
    } catch (...) {
        done(std::nullopt, std::current_exception());
    }
}

void AIUsageNoticeStore::apply(std::uint64_t ticket, const std::string& requestIdentity,
                               std::optional<AIUsageNotice> notice, std::exception_ptr error) {
    // Only the latest attempt's answer, for the identity that is still
    // current, is taken; anything else is dropped without a trace.
    if (generation_ != ticket || currentIdentity_() != requestIdentity) return;
    busy_ = false;
    if (error) {
        error_ = std::string(kErrorText);
    } else {
        if (!notice || !notice_ || notice->id != notice_->id) dismissedID_.reset();
        notice_ = std::move(notice);
        error_.reset();
        checkedAt_ = clock_.now();
    }
    changed();
}

Subscription AIUsageNoticeStore::addObserver(std::function<void()> observer) {
    return observers_.add(std::move(observer));
}

void AIUsageNoticeStore::changed() { observers_.notify(); }

}  // namespace tavik
