#include "core/gateway/ai_usage_alert.h"

#include "core/util/clock.h"
#include "usage_notice_fixture.h"

#include <gtest/gtest.h>

using tavik::AIUsageAlert;
using tavik::AIUsageNotice;
using tavik::AIUsageNoticeStore;
using tavik::ManualClock;

namespace {

using tavik::test::limitNotice;

class AlertHarness {
public:
    AlertHarness() {
        auto identityFn = [this] { return identity; };
        auto store = AIUsageNoticeStore::create(
            identityFn, [this](AIUsageNoticeStore::Done done) { pending.push_back(std::move(done)); }, clock);
        alert = std::make_unique<AIUsageAlert>(identityFn, store);
    }
    void answer(std::optional<AIUsageNotice> n) { pending.back()(std::move(n), nullptr); }

    std::string identity = "team|me|setter";
    ManualClock clock;
    std::vector<AIUsageNoticeStore::Done> pending;
    std::unique_ptr<AIUsageAlert> alert;
};

}  // namespace

TEST(AIUsageAlert, RefreshesWhenInstalledEachMinuteInFrontAndOnActivation) {
    AlertHarness h;
    h.alert->render();
    ASSERT_EQ(h.pending.size(), 1u);
    h.answer(limitNotice());
    EXPECT_TRUE(h.alert->presented());
    EXPECT_EQ(h.alert->title(), "You\u2019ve reached your usage limit");
    EXPECT_EQ(h.alert->message().value_or(""), "You can still send and receive messages.");

    h.alert->render();  // same identity: the loop keeps running, no refresh
    EXPECT_EQ(h.pending.size(), 1u);

    h.clock.advance(60);
    h.alert->minuteTick(false);  // in the background: nothing
    EXPECT_EQ(h.pending.size(), 1u);
    h.alert->minuteTick(true);
    EXPECT_EQ(h.pending.size(), 2u);
    h.answer(limitNotice());

    h.clock.advance(30);
    h.alert->activated();  // within 45 s of the last attempt
    EXPECT_EQ(h.pending.size(), 2u);
    h.clock.advance(15);
    h.alert->activated();
    EXPECT_EQ(h.pending.size(), 3u);
}

TEST(AIUsageAlert, GotItKeepsTheAlertClosedUntilTheNoticeChanges) {
    AlertHarness h;
    h.alert->render();
    h.answer(limitNotice("n1"));
    h.alert->dismiss();
    EXPECT_FALSE(h.alert->presented());
    h.clock.advance(60);
    h.alert->minuteTick(true);
    h.answer(limitNotice("n1"));
    EXPECT_FALSE(h.alert->presented());
    h.clock.advance(60);
    h.alert->minuteTick(true);
    h.answer(limitNotice("n2"));
    EXPECT_TRUE(h.alert->presented());
}

TEST(AIUsageAlert, NeverShownForAnotherIdentityOrWithNobodySignedIn) {
    AlertHarness h;
    h.alert->render();
    h.answer(limitNotice());
    ASSERT_TRUE(h.alert->presented());
    // The role changed: the held notice belongs to the old identity.
    h.identity = "team|me|closer";
    EXPECT_FALSE(h.alert->presented());
    // The next tick notices the change and starts over at once.
    h.alert->minuteTick(false);
    EXPECT_EQ(h.pending.size(), 2u);
    EXPECT_FALSE(h.alert->store().notice());

    AlertHarness nobody;
    nobody.identity = "";
    nobody.alert->render();
    EXPECT_TRUE(nobody.pending.empty());
    EXPECT_FALSE(nobody.alert->loopRunning());
    nobody.alert->activated();
    nobody.clock.advance(600);
    nobody.alert->minuteTick(true);
    EXPECT_TRUE(nobody.pending.empty());
    EXPECT_FALSE(nobody.alert->presented());
    EXPECT_EQ(nobody.alert->title(), "Your usage is running low");
    EXPECT_FALSE(nobody.alert->message());
}

TEST(AIUsageAlert, AFailedRefreshClosesTheAlert) {
    AlertHarness h;
    h.alert->render();
    h.answer(limitNotice());
    h.clock.advance(60);
    h.alert->minuteTick(true);
    h.pending.back()(std::nullopt, std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_FALSE(h.alert->presented());
    h.clock.advance(60);
    h.alert->minuteTick(true);
    h.answer(limitNotice());
    EXPECT_TRUE(h.alert->presented());
}
