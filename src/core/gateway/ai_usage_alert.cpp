#include "core/gateway/ai_usage_alert.h"

#include "core/gateway/mac_ai_usage_client.h"

namespace tavik {

AIUsageAlert::AIUsageAlert() : AIUsageAlert(&MacAIUsageClient::identity, MacAIUsageClient::backgroundFetch()) {}

AIUsageAlert::AIUsageAlert(CurrentIdentity identity, AIUsageNoticeStore::Fetch fetch)
    : AIUsageAlert(identity, AIUsageNoticeStore::create(identity, std::move(fetch))) {}

AIUsageAlert::AIUsageAlert(CurrentIdentity identity, std::shared_ptr<AIUsageNoticeStore> store)
    : identity_(std::move(identity)), store_(std::move(store)) {}

void AIUsageAlert::render() {
    auto key = identity_();
    if (loopKey_ && *loopKey_ == key) return;
    loopKey_ = key;
    store_->refresh(false);
    // With nobody signed in the loop ends after its first refresh.
    loopRunning_ = !identity_().empty();
}

void AIUsageAlert::minuteTick(bool applicationActive) {
    if (loopKey_ && *loopKey_ != identity_()) {
        render();
        return;
    }
    if (!loopRunning_) return;
    if (applicationActive) store_->refresh(false);
}

void AIUsageAlert::activated() {
    if (!identity_().empty()) store_->refresh(false);
}

bool AIUsageAlert::presented() const {
    auto current = identity_();
    return !current.empty() && current == store_->identity() && store_->isVisible();
}

std::string AIUsageAlert::title() const {
    return store_->notice() ? store_->notice()->title : std::string(kFallbackTitle);
}

std::optional<std::string> AIUsageAlert::message() const {
    if (store_->notice() && !store_->notice()->message.empty()) return store_->notice()->message;
    return std::nullopt;
}

void AIUsageAlert::dismiss() { store_->dismiss(); }

}  // namespace tavik
