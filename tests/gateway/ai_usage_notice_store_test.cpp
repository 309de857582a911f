#include "core/gateway/ai_usage_notice_store.h"

#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using tavik::AIUsageNotice;
using tavik::AIUsageNoticeStore;
using tavik::ManualClock;

namespace {

AIUsageNotice noticeWithId(std::string id) {
    AIUsageNotice n;
    n.id = std::move(id);
    n.title = "Your usage is running low";
    n.canDismiss = true;
    return n;
}

// The store's two inputs, under the test's hand: who is signed in, and the
// fetches it started, answered when the test says so.
class StoreHarness {
public:
    StoreHarness() {
        store = AIUsageNoticeStore::create(
            [this] { return identity; }, [this](AIUsageNoticeStore::Done done) { pending.push_back(std::move(done)); },
            clock);
    }
    void answer(std::size_t index, std::optional<AIUsageNotice> notice) {
        pending.at(index)(std::move(notice), nullptr);
    }
    void fail(std::size_t index) {
        pending.at(index)(std::nullopt, std::make_exception_ptr(std::runtime_error("offline")));
    }

    std::string identity = "team|me@x.com|setter";
    ManualClock clock;
    std::vector<AIUsageNoticeStore::Done> pending;
    std::shared_ptr<AIUsageNoticeStore> store;
};

}  // namespace

TEST(AIUsageNoticeStore, RefreshesAtMostEvery45SecondsAndNeverTwiceAtOnce) {
    StoreHarness h;
    int changes = 0;
    auto heard = h.store->addObserver([&] { ++changes; });
    h.store->refresh();
    ASSERT_EQ(h.pending.size(), 1u);
    EXPECT_TRUE(h.store->busy());
    h.store->refresh();  // in flight: nothing
    EXPECT_EQ(h.pending.size(), 1u);
    h.answer(0, noticeWithId("n1"));
    EXPECT_FALSE(h.store->busy());
    EXPECT_TRUE(h.store->isVisible());
    EXPECT_EQ(h.store->checkedAt(), h.clock.now());
    EXPECT_GT(changes, 0);

    h.clock.advance(30);
    h.store->refresh();
    EXPECT_EQ(h.pending.size(), 1u);
    h.store->refresh(true);  // force skips the interval
    EXPECT_EQ(h.pending.size(), 2u);
    h.answer(1, noticeWithId("n1"));
    h.clock.advance(44.9);
    h.store->refresh();
    EXPECT_EQ(h.pending.size(), 2u);
    h.clock.advance(0.1);
    h.store->refresh();
    EXPECT_EQ(h.pending.size(), 3u);
    // A clock set back counts as too soon.
    h.answer(2, noticeWithId("n1"));
    h.clock.advance(-100);
    h.store->refresh();
    EXPECT_EQ(h.pending.size(), 3u);
}

TEST(AIUsageNoticeStore, DismissalLastsWhileTheSituationStaysTheSame) {
    StoreHarness h;
    h.store->dismiss();  // nothing held: nothing remembered
    EXPECT_FALSE(h.store->dismissedID());

    h.store->refresh();
    h.answer(0, noticeWithId("n1"));
    h.store->dismiss();
    EXPECT_FALSE(h.store->isVisible());
    EXPECT_TRUE(h.store->notice());

    h.clock.advance(45);
    h.store->refresh();
    h.answer(1, noticeWithId("n1"));
    EXPECT_FALSE(h.store->isVisible());

    h.clock.advance(45);
    h.store->refresh();
    h.answer(2, noticeWithId("n2"));
    EXPECT_TRUE(h.store->isVisible());
    h.store->dismiss();

    h.clock.advance(45);
    h.store->refresh();
    h.answer(3, std::nullopt);
    EXPECT_FALSE(h.store->dismissedID());
    EXPECT_FALSE(h.store->isVisible());
}

TEST(AIUsageNoticeStore, AFailureHidesTheNoticeUntilASuccess) {
    StoreHarness h;
    h.store->refresh();
    h.answer(0, noticeWithId("n1"));
    auto checked = h.store->checkedAt();
    h.clock.advance(45);
    h.store->refresh();
    h.fail(1);
    EXPECT_EQ(h.store->error().value_or(""), AIUsageNoticeStore::kErrorText);
    EXPECT_FALSE(h.store->isVisible());
    EXPECT_TRUE(h.store->notice());
    EXPECT_EQ(h.store->checkedAt(), checked);
    EXPECT_FALSE(h.store->busy());

    h.clock.advance(45);
    h.store->refresh();
    EXPECT_TRUE(h.store->error());  // kept while the next attempt runs
    h.answer(2, noticeWithId("n1"));
    EXPECT_FALSE(h.store->error());
    EXPECT_TRUE(h.store->isVisible());
}

TEST(AIUsageNoticeStore, AnswersForAnotherIdentityOrAnOlderAttemptAreDropped) {
    StoreHarness h;
    h.store->refresh();  // A, attempt 0
    auto firstTicket = h.store->generation();

    // The identity changes while the fetch runs and the answer comes first:
    // dropped, the store stays busy and keeps what it held.
    h.identity = "B";
    h.answer(0, noticeWithId("for A"));
    EXPECT_FALSE(h.store->notice());
    EXPECT_TRUE(h.store->busy());

    // The next refresh notices B: empties the store and fetches at once.
    h.store->refresh();
    EXPECT_EQ(h.store->identity(), "B");
    EXPECT_EQ(h.pending.size(), 2u);
    // Back to A: a new fetch; B's answer and A's first are both stale now.
    h.identity = "team|me@x.com|setter";
    h.store->refresh();
    EXPECT_EQ(h.pending.size(), 3u);
    EXPECT_GT(h.store->generation(), firstTicket + 2);
    h.answer(1, noticeWithId("for B"));
    h.fail(0);
    EXPECT_FALSE(h.store->notice());
    EXPECT_FALSE(h.store->error());
    h.answer(2, noticeWithId("for A again"));
    EXPECT_EQ(h.store->notice()->id, "for A again");

    // Nobody signed in: cleared, nothing fetched.
    h.store->dismiss();
    h.identity = "";
    h.clock.advance(100);
    h.store->refresh();
    EXPECT_FALSE(h.store->notice());
    EXPECT_FALSE(h.store->dismissedID());
    EXPECT_FALSE(h.store->lastAttempt());
    EXPECT_EQ(h.pending.size(), 3u);
}

TEST(AIUsageNoticeStore, AnAnswerAfterTheStoreIsGoneIsIgnored) {
    StoreHarness h;
    h.store->refresh();
    auto done = h.pending.at(0);
    h.store.reset();
    done(noticeWithId("late"), nullptr);  // must not touch freed memory
}
