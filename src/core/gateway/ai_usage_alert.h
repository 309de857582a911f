#pragma once
// What the AI usage alert shows and when it refreshes, without the alert
// itself (the Qt view draws it). It owns one notice store and drives it: a
// refresh when installed, one a minute while the program is in front, one on
// every activation; the store's 45 s minimum and busy flag turn overlapping
// triggers into at most one request. Main thread only.
#include "core/gateway/ai_usage_notice_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class AIUsageAlert {
public:
    using CurrentIdentity = std::function<std::string()>;

    static constexpr int kRefreshSeconds = 60;
    static constexpr const char* kFallbackTitle = "Your usage is running low";
    static constexpr const char* kButton = "Got it";

    // Driven by the allowance client.
    AIUsageAlert();
    AIUsageAlert(CurrentIdentity identity, AIUsageNoticeStore::Fetch fetch);
    AIUsageAlert(CurrentIdentity identity, std::shared_ptr<AIUsageNoticeStore> store);

    // The view was installed (or the identity may have changed): when the
    // identity differs from the one the refresh loop runs for, the loop starts
    // over with an immediate refresh.
    void render();
    // One minute of the loop has passed. Refreshes only while the program is
    // in front and the loop is running.
    void minuteTick(bool applicationActive);
    // The program came to the front.
    void activated();

    // Whether the alert is up: someone is signed in, the store's state belongs
    // to them, and its notice is visible.
    bool presented() const;
    std::string title() const;
    // The message line, when there is one.
    std::optional<std::string> message() const;
    // "Got it", or the alert was closed otherwise.
    void dismiss();

    bool loopRunning() const { return loopRunning_; }
    AIUsageNoticeStore& store() { return *store_; }
    const AIUsageNoticeStore& store() const { return *store_; }

private:
    CurrentIdentity identity_;
    std::shared_ptr<AIUsageNoticeStore> store_;
    std::optional<std::string> loopKey_;
    bool loopRunning_ = false;
};

}  // namespace tavik
