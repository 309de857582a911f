// The priority view's queues, tabs and counts, and the reason line of a
// priority row with its duration texts, on a Berlin calendar at fixed times.
#include "core/messaging/inbox_priority_queue.h"
#include "core/messaging/inbox_priority_context.h"
#include "core/platform/time_format.h"
#include "core/util/clock.h"
#include "messaging/row_handles.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using Q = InboxPriorityQueue;

// Berlin wall-clock instants (seconds since 1970).
constexpr double kNine = 1773129600;           // 2026-03-10 09:00 CET
constexpr double kHalfPastTen = 1773135000;    // 2026-03-10 10:30
constexpr double kEight = 1773126000;          // 2026-03-10 08:00
constexpr double kTomorrowEight = 1773212400;  // 2026-03-11 08:00
constexpr double kSpringMorning = 1774771200;  // 2026-03-29 10:00 CEST, a 23-hour day
constexpr double kSpringLate = 1774819800;     // 2026-03-29 23:30 CEST
constexpr double kSpringNextDay = 1774821600;  // 2026-03-30 00:00 CEST

InboxTriage priorityTriage(std::int64_t rank, const std::string& action, bool attention = true) {
    InboxTriage t;
    t.version = 1;
    t.rank = rank;
    t.action = action;
    t.attention = attention;
    t.reason = "They asked about the price.";
    return t;
}

ThreadRowModel priorityRow(const std::string& id, std::optional<InboxTriage> triage = std::nullopt) {
    ThreadRowModel r;
    r.id = id;
    r.triage = std::move(triage);
    return r;
}

std::vector<std::string> priorityIds(const std::vector<ThreadRowRef>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r->id);
    return out;
}

TEST(InboxPriorityQueueTest, RankAndActionPutEachRowInItsQueues) {
    auto quiet = priorityRow("quiet", priorityTriage(120, "followup"));
    quiet.quietSince = kEight;
    const auto rows = rowHandles({
        priorityRow("r300", priorityTriage(300, "reply")),
        priorityRow("r299", priorityTriage(299, "reply")),
        priorityRow("r199", priorityTriage(199, "review")),
        priorityRow("plain"),
        priorityRow("follow", priorityTriage(350, "followup")),
        quiet,
        priorityRow("Followup", priorityTriage(10, "Followup")),
    });
    const auto groups = InboxPriorityQueues::groups(rows);
    ASSERT_EQ(groups.size(), 5u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"expiring", {"r300", "follow"}},
        {"closing", {"r299"}},
        {"followUps", {"follow", "quiet"}},
        {"due", {"r300", "r299", "r199", "plain", "Followup"}},
        {"quiet", {"quiet"}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(groups[i].id, expected[i].first);
        EXPECT_EQ(groups[i].title, InboxPriorityQueues::title(*InboxPriorityQueues::parse(groups[i].id)));
        EXPECT_FALSE(groups[i].tone);
        EXPECT_EQ(priorityIds(groups[i].rows), expected[i].second) << groups[i].id;
    }
    // Empty groups are still there.
    const auto none = InboxPriorityQueues::groups({});
    ASSERT_EQ(none.size(), 5u);
    for (const auto& g : none) EXPECT_TRUE(g.rows.empty());

    EXPECT_TRUE(InboxPriorityQueues::includes(priorityRow("plain")));
    EXPECT_TRUE(InboxPriorityQueues::includes(priorityRow("a", priorityTriage(10, "reply", true))));
    EXPECT_FALSE(InboxPriorityQueues::includes(priorityRow("b", priorityTriage(400, "reply", false))));
}

TEST(InboxPriorityQueueTest, TheAllQueueListsEachConversationOnceAndCountsDistinctOnes) {
    const auto rows = rowHandles({
        priorityRow("a", priorityTriage(350, "reply")),  // expiring and due
        priorityRow("b", priorityTriage(250, "followup")),
        priorityRow("c"),
    });
    auto groups = InboxPriorityQueues::groups(rows);
    // Groups that name no queue, or "all", take no part.
    groups.push_back({"all", "All priority", rowHandles({priorityRow("x")}), std::nullopt});
    groups.push_back({"reply", "Needs reply", rowHandles({priorityRow("y")}), std::nullopt});

    EXPECT_EQ(priorityIds(InboxPriorityQueues::rows(Q::all, groups)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(priorityIds(InboxPriorityQueues::rows(Q::reply, groups)), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(priorityIds(InboxPriorityQueues::rows(Q::closing, groups)), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(InboxPriorityQueues::rows(Q::quiet, groups).empty());

    const auto counts = InboxPriorityQueues::counts(groups);
    const std::map<Q, std::int64_t> expected = {{Q::all, 3},       {Q::expiring, 1}, {Q::closing, 1},
                                                {Q::followUps, 1}, {Q::reply, 2},    {Q::quiet, 0}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(InboxPriorityQueues::counts({}), (std::map<Q, std::int64_t>{{Q::all, 0}}));
}

TEST(InboxPriorityQueueTest, IdsTabsAndTexts) {
    EXPECT_EQ(InboxPriorityQueues::id(Q::reply), "due");
    EXPECT_EQ(InboxPriorityQueues::parse("due"), Q::reply);
    EXPECT_FALSE(InboxPriorityQueues::parse("reply"));
    EXPECT_FALSE(InboxPriorityQueues::parse("All"));
    for (auto q : InboxPriorityQueues::kAll) EXPECT_EQ(InboxPriorityQueues::parse(InboxPriorityQueues::id(q)), q);
    EXPECT_EQ(InboxPriorityQueues::emptyTitle(Q::all), "You're all caught up");
    EXPECT_EQ(InboxPriorityQueues::explanation(Q::closing),
              "Conversations whose reply window closes within four hours.");

    struct TabCase {
        std::map<Q, std::int64_t> counts;
        Q selected;
        std::vector<Q> tabs;
    };
    const std::vector<TabCase> cases = {
        {{{Q::expiring, 0}, {Q::closing, 2}, {Q::quiet, 0}},
         Q::quiet,
         {Q::all, Q::followUps, Q::closing, Q::reply, Q::quiet}},
        {{}, Q::all, {Q::all, Q::followUps, Q::reply}},
        {{{Q::expiring, 1}}, Q::reply, {Q::all, Q::followUps, Q::expiring, Q::reply}},
    };
    for (const auto& c : cases) EXPECT_EQ(InboxPriorityQueues::visible(c.counts, c.selected), c.tabs);
}

TEST(InboxPriorityQueueTest, DurationTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> elapsed = {
        {45, "<1m"},
        {-30, "<1m"},
        {nan, "<1m"},
        {-inf, "<1m"},
        {60, "1m"},
        {3599, "59m"},
        {3600, "1h"},
        {86399, "23h"},
        {183600, "2d"},
        {1e300, "9223372036854775807d"},
        {inf, "9223372036854775807d"},
    };
    for (const auto& [seconds, text] : elapsed) EXPECT_EQ(InboxPriorityContext::elapsed(seconds), text) << seconds;
    const std::vector<std::pair<double, std::string>> remaining = {
        {30, "1m"},       {0, "1m"},    {-5, "1m"},      {nan, "1m"},     {-inf, "1m"},
        {59 * 60, "59m"}, {3600, "1h"}, {3661, "1h 2m"}, {7500, "2h 5m"}, {inf, "153722867280912930h 7m"},
    };
    for (const auto& [seconds, text] : remaining) EXPECT_EQ(InboxPriorityContext::remaining(seconds), text) << seconds;
}

class InboxReasonLineTest : public ::testing::Test {
protected:
    ManualClock clock_{kHalfPastTen};
    TimeFormat berlin_{"Europe/Berlin", "de_DE", clock_};
};

TEST_F(InboxReasonLineTest, ReminderEdgesOnTheLocalDay) {
    ThreadRowModel r = priorityRow("p");
    r.followUpAt = kNine;
    EXPECT_EQ(InboxPriorityContext::make(r, kHalfPastTen, berlin_).reason, "Your reminder · overdue 1h");
    EXPECT_EQ(InboxPriorityContext::make(r, kEight, berlin_).reason, "Your reminder · today 09:00");
    TimeFormat us("Europe/Berlin", "en_US", clock_);
    EXPECT_EQ(InboxPriorityContext::make(r, kEight, us).reason, "Your reminder · today " + us.clock(kNine));

    // Tomorrow's reminder is not today's: the reason falls through.
    r.followUpAt = kTomorrowEight;
    r.lastInboundAt = kHalfPastTen - 45;
    EXPECT_FALSE(InboxPriorityQueues::followUpDueToday(r, kHalfPastTen, berlin_));
    EXPECT_EQ(InboxPriorityContext::make(r, kHalfPastTen, berlin_).reason, "Waiting <1m");
    // An automatic follow-up makes any reminder due today.
    r.automaticFollowUp = AutomaticFollowUp{};
    r.automaticFollowUp->reason = "pricing";
    EXPECT_TRUE(InboxPriorityQueues::followUpDueToday(r, kHalfPastTen, berlin_));
    EXPECT_EQ(InboxPriorityContext::make(r, kHalfPastTen, berlin_).reason, "Your reminder · today 08:00");
    // A reminder that is no instant never gets a time of day.
    r.followUpAt = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(InboxPriorityContext::make(r, kHalfPastTen, berlin_).reason, "Needs follow-up");
    r.automaticFollowUp.reset();
    EXPECT_FALSE(InboxPriorityQueues::followUpDueToday(r, kHalfPastTen, berlin_));
}

// 29 March 2026 has 23 hours in Berlin: the day ends at the next local
// midnight, an hour before "day start + 24 hours".
TEST_F(InboxReasonLineTest, TheDayEndsAtTheNextLocalMidnightAcrossSpringForward) {
    ThreadRowModel r = priorityRow("p");
    r.followUpAt = kSpringLate;
    EXPECT_TRUE(InboxPriorityQueues::followUpDueToday(r, kSpringMorning, berlin_));
    EXPECT_EQ(InboxPriorityContext::make(r, kSpringMorning, berlin_).reason, "Your reminder · today 23:30");
    r.followUpAt = kSpringNextDay;
    EXPECT_FALSE(InboxPriorityQueues::followUpDueToday(r, kSpringMorning, berlin_));
    r.followUpAt = kSpringNextDay + 30 * 60;  // 00:30, within 24 hours of the day's start
    EXPECT_FALSE(InboxPriorityQueues::followUpDueToday(r, kSpringMorning, berlin_));
    EXPECT_FALSE(InboxPriorityQueues::followUpDueToday(r, std::numeric_limits<double>::infinity(), berlin_));
}

TEST_F(InboxReasonLineTest, ReasonsWindowsAndExplanations) {
    const double now = kHalfPastTen;
    struct ReasonCase {
        const char* name;
        std::function<void(ThreadRowModel&)> shape;
        std::string reason;
        std::optional<std::string> window;
        std::string explanation;
    };
    const std::vector<ReasonCase> cases = {
        {"replied, no window", [](ThreadRowModel& r) { r.outbound = true; }, "Replied", std::nullopt,
         "Replied. Reply window availability is unknown."},
        {"resource opened 2d 3h ago",
         [&](ThreadRowModel& r) {
             r.automaticFollowUp = AutomaticFollowUp{};
             r.automaticFollowUp->reason = "resource_clicked";
             r.automaticFollowUp->sentAt = now - (2 * 86400 + 3 * 3600);
             r.windowExpiresAt = now + 30;
         },
         "Opened resource 2d", "1m left", "Opened resource 2d. Reply window: 1m left."},
        {"unpaid call, window closed",
         [&](ThreadRowModel& r) {
             r.automaticFollowUp = AutomaticFollowUp{};
             r.automaticFollowUp->reason = "call_unpaid";
             r.windowExpiresAt = now;
         },
         "Call attended · no matched payment", "Window closed",
         "Call attended · no matched payment. The standard reply window has closed. Check the conversation's "
         "available actions."},
        {"quiet for 3h, an hour left",
         [&](ThreadRowModel& r) {
             r.quietSince = now - 3 * 3600 - 5;
             r.lastInboundAt = now - 60;
             r.windowExpiresAt = now + 3600;
         },
         "Quiet 3h", "1h left", "Quiet 3h. Reply window: 1h left."},
        {"waiting 45 s, 61 min 1 s left",
         [&](ThreadRowModel& r) {
             r.lastInboundAt = now - 45;
             r.windowExpiresAt = now + 61 * 60 + 1;
         },
         "Waiting <1m", "1h 2m left", "Waiting <1m. Reply window: 1h 2m left."},
        {"a window end that is no number",
         [&](ThreadRowModel& r) {
             r.outbound = true;
             r.windowExpiresAt = std::numeric_limits<double>::quiet_NaN();
         },
         "Replied", "1m left", "Replied. Reply window: 1m left."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadRowModel r = priorityRow("p");
        c.shape(r);
        const auto line = InboxPriorityContext::make(r, now, berlin_);
        EXPECT_EQ(line, (InboxPriorityContext{c.reason, c.window, c.explanation}));
    }

    // A triage record speaks for itself.
    auto triaged = priorityRow("t", priorityTriage(300, "reply"));
    triaged.windowExpiresAt = now + 600;
    triaged.followUpAt = kNine;
    const auto line = InboxPriorityContext::make(triaged, now, berlin_);
    EXPECT_EQ(line, (InboxPriorityContext{triaged.triage->label(), std::nullopt, triaged.triage->explanation()}));
    // The default calendar is the system's.
    EXPECT_EQ(InboxPriorityContext::make(triaged, now), line);
}

}  // namespace
}  // namespace tavik::test
