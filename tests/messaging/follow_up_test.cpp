#include "core/messaging/follow_up.h"

#include "core/messaging/automatic_follow_up.h"
#include "core/messaging/follow_up_badge_state.h"
#include "core/platform/time_format.h"
#include "core/util/main_thread.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

class FollowUpTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        MainThread::drain();
        exec("INSERT INTO threads(id, person_id, channel, updated_at) VALUES ('t1','p1','ig',1)");
    }
    std::string columns() {
        return text(
                   "SELECT IFNULL(follow_up_at,'-') || '|' || IFNULL(follow_up_why,'-') || '|' || "
                   "IFNULL(follow_up_by,'-') || '|' || updated_at FROM threads WHERE id = 't1'")
            .value_or("none");
    }
};

TEST_F(FollowUpTest, SetAndClearWriteTheThreeColumnsInOneLoggedWrite) {
    ASSERT_TRUE(FollowUp::set(*db_, "t1", 1'700'003'600.5, "  call back  ", "m1", clock_));
    EXPECT_EQ(columns(), "1700003600.5|  call back  |m1|1700000000.0");
    EXPECT_EQ(changeRows("threads"), 1);
    EXPECT_EQ(MainThread::drain(), 1);  // the "follow_up_set" event
    EXPECT_EQ(FollowUp::pending(*db_, "t1"), (FollowUp::Due{"p1", "t1", "  call back  ", 1'700'003'600.5}));

    clock_.advance(10);
    ASSERT_TRUE(FollowUp::set(*db_, "t1", std::nullopt, " \n ", "m1", clock_));
    EXPECT_EQ(columns(), "-|-|-|1700000010.0");
    EXPECT_EQ(changeRows("threads"), 2);
    EXPECT_EQ(MainThread::drain(), 0);  // clearing records no event
    EXPECT_EQ(FollowUp::pending(*db_, "t1"), std::nullopt);

    // A past time is still pending; a NULL reason reads as empty.
    ASSERT_TRUE(FollowUp::set(*db_, "t1", 5.0, "", "m2", clock_));
    EXPECT_EQ(FollowUp::pending(*db_, "t1"), (FollowUp::Due{"p1", "t1", "", 5.0}));
    MainThread::drain();
}

TEST_F(FollowUpTest, RefusalsAndMissingThreads) {
    EXPECT_FALSE(FollowUp::set(*db_, "", 5.0, "", "m1", clock_));
    EXPECT_TRUE(FollowUp::set(*db_, "nope", 5.0, "", "m1", clock_));  // commits, changes nothing
    EXPECT_EQ(changeRows("threads"), 0);
    EXPECT_EQ(MainThread::drain(), 1);
    writable_ = false;
    const std::string before = dump({"threads", "changes"});
    EXPECT_FALSE(FollowUp::set(*db_, "t1", 5.0, "why", "m1", clock_));
    EXPECT_EQ(dump({"threads", "changes"}), before);
    EXPECT_EQ(MainThread::drain(), 0);
}

TEST_F(FollowUpTest, DismissingTwiceKeepsOneRowAndItsFirstTime) {
    AutomaticFollowUp f{1, true, "pricing", "how much?", "mid_1", 10};
    FollowUp::dismiss(*db_, "p1", f, clock_);
    clock_.advance(30);
    f.messageId = "mid_2";
    FollowUp::dismiss(*db_, "p1", f, clock_);
    EXPECT_EQ(dump({"summaries"}),
              "summaries|sum_followup_control_p1|ws_local|p1|followup_control|{\"messageId\":\"mid_2\"}|0|-|-|"
              "1700000000.0|1700000030.0\n");
    EXPECT_EQ(changeRows("summaries"), 2);
    writable_ = false;
    f.messageId = "mid_3";
    FollowUp::dismiss(*db_, "p1", f, clock_);
    EXPECT_EQ(text("SELECT body FROM summaries"), "{\"messageId\":\"mid_2\"}");
}

struct PresetCase {
    const char* name;
    double from;
    double tomorrow;
    double inThreeDays;
    double nextWeek;
};

TEST(FollowUpPresets, MorningsAtNineAcrossDaylightSaving) {
    const PresetCase cases[] = {
        {"Monday 23:30", 1773095400, 1773129600, 1773302400, 1773648000},
        {"Tuesday 01:00", 1773100800, 1773216000, 1773388800, 1773734400},
        {"Saturday 23:30 before summer time", 1774737000, 1774767600, 1774940400, 1775286000},
        {"Saturday 23:30 before winter time", 1792877400, 1792915200, 1793088000, 1793433600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowUp::presets(c.from, "Europe/Berlin"),
                  (std::vector<FollowUp::Preset>{{"In 3 hours", c.from + 10'800},
                                                 {"Tomorrow morning", c.tomorrow},
                                                 {"In 3 days", c.inThreeDays},
                                                 {"Next week", c.nextWeek}}));
    }
}

TEST(FollowUpBadgeStateTest, StatesAroundTheDueTime) {
    ManualClock clock;
    TimeFormat format("UTC", "en_US", clock);
    const double at = 1'700'000'000;
    const struct {
        double now;
        FollowUpBadgeState::State state;
        const char* text;
        const char* glyph;
    } cases[] = {
        {at - 1, FollowUpBadgeState::State::scheduled, "Follow-up scheduled", "bell.fill"},
        {at, FollowUpBadgeState::State::dueNow, "Follow-up due now", "bell.badge.fill"},
        {at + 899, FollowUpBadgeState::State::dueNow, "Follow-up due now", "bell.badge.fill"},
        {at + 900, FollowUpBadgeState::State::overdue, "Follow-up overdue", "bell.badge.fill"},
    };
    for (const auto& c : cases) {
        const auto s = FollowUpBadgeState::at(at, c.now, std::nullopt, format);
        EXPECT_EQ(s.state, c.state) << c.now - at;
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.glyph, c.glyph);
        EXPECT_EQ(s.tooltip, std::string(c.text) + ": " + format.dateTime(at) + ".");
    }
    EXPECT_EQ(FollowUpBadgeState::at(at, at, "Tavik: waiting", format).tooltip, "Tavik: waiting");
}

}  // namespace
}  // namespace tavik::test
