#include "core/messaging/composer_schedule.h"

#include "composer_schedule_fixture.h"
#include "core/messaging/schedule_calendar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavik::test {
namespace {

using nlohmann::json;

class ScheduleTest : public ComposerScheduleTest {
protected:
    // An inbound message on Ann's thread, which starts her reply window.
    void inbound(double at) {
        exec("INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES('in" +
             std::to_string(++inbound_) + "','t1','in','text','hi'," + std::to_string(at) + ",1)");
    }
    std::string hm(double at) const {
        const auto t = nyCalendar_->hourMinute(at);
        return std::to_string(t.hour) + ":" + (t.minute < 10 ? "0" : "") + std::to_string(t.minute);
    }
    int inbound_ = 0;
};

TEST_F(ScheduleTest, TypedTimesFollowTheTwelveHourDial) {
    struct Case {
        const char* typed;
        const char* morning;    // the result with the AM flag; nullptr: refused
        const char* afternoon;  // the result with the PM flag
    };
    const Case cases[] = {
        {"9", "9:00", "21:00"},      {"09", "9:00", "21:00"},       {"+9", "9:00", "21:00"},
        {"930", "9:30", "21:30"},    {"0930", "9:30", "21:30"},     {"9 : 30", "9:30", "21:30"},
        {"9:5", "9:05", "21:05"},    {"9:30 PM", "21:30", "21:30"}, {"930pm", "21:30", "21:30"},
        {"9am", "9:00", "9:00"},     {"12am", "0:00", "0:00"},      {"12:00am", "0:00", "0:00"},
        {"12pm", "12:00", "12:00"},  {"12", "0:00", "12:00"},       {"0:15", "0:15", "12:15"},
        {"00:15", "0:15", "12:15"},  {"13:30", nullptr, nullptr},   {"21", nullptr, nullptr},
        {"0", nullptr, nullptr},     {"000", nullptr, nullptr},     {"9:60", nullptr, nullptr},
        {"975", nullptr, nullptr},   {"9:", nullptr, nullptr},      {":30", nullptr, nullptr},
        {"9::30", nullptr, nullptr}, {"9.30", nullptr, nullptr},    {"9 p.m.", nullptr, nullptr},
        {"-9", nullptr, nullptr},    {"", nullptr, nullptr},        {"9:-5", nullptr, nullptr},
    };
    auto& schedule = make("p1", "t1").schedule();
    const double base = local(2026, 1, 16, 10, 10);
    for (const auto& c : cases) {
        for (const bool pm : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (pm ? " PM" : " AM"));
            schedule.setDay(base);
            ASSERT_TRUE(schedule.setTime("10:10", false));
            ASSERT_EQ(schedule.scheduleAt().get(), base);
            const char* expected = pm ? c.afternoon : c.morning;
            EXPECT_EQ(schedule.setTime(c.typed, pm), expected != nullptr);
            if (!expected) {
                EXPECT_EQ(schedule.scheduleAt().get(), base);
                continue;
            }
            ASSERT_TRUE(schedule.scheduleAt().get());
            EXPECT_EQ(hm(*schedule.scheduleAt().get()), expected);
            // The day stays.
            EXPECT_EQ(nyCalendar_->startOfDay(*schedule.scheduleAt().get()), nyCalendar_->startOfDay(base));
        }
    }
    EXPECT_EQ(schedule.timeText().get(), "9:00");
}

TEST_F(ScheduleTest, TheProposalIsTheNextNineOClockPulledBeforeTheWindowCloses) {
    auto& m = make("p1", "t1");
    // Never heard from, a day's window would end before tomorrow's nine.
    m.setWindowOverride(48);
    clock_.set(local(2026, 1, 15, 8, 20));
    EXPECT_EQ(m.schedule().defaultScheduleTime(), local(2026, 1, 15, 9, 0));
    clock_.set(local(2026, 1, 15, 8, 30));
    EXPECT_EQ(m.schedule().defaultScheduleTime(), local(2026, 1, 16, 9, 0));

    m.setWindowOverride(std::nullopt);
    EXPECT_EQ(m.schedule().defaultScheduleTime(), local(2026, 1, 16, 8, 29));

    // Heard from yesterday at 15:00: the window ends today at 15:00.
    inbound(local(2026, 1, 14, 15, 0));
    clock_.set(local(2026, 1, 15, 10, 0));
    EXPECT_EQ(m.schedule().defaultScheduleTime(), local(2026, 1, 15, 14, 59));
    // A window already closed proposes the next nine o'clock.
    clock_.set(local(2026, 1, 15, 14, 59, 30));
    EXPECT_EQ(m.schedule().defaultScheduleTime(), local(2026, 1, 16, 9, 0));

    // Opening the card takes the proposal, its month and its clock text.
    clock_.set(local(2026, 1, 15, 10, 0));
    m.setDraft("/");
    m.schedule().openScheduler();
    EXPECT_EQ(m.draft().get(), "");
    EXPECT_FALSE(m.slashOpen().get());
    EXPECT_EQ(m.schedule().scheduleAt().get(), local(2026, 1, 15, 14, 59));
    EXPECT_EQ(m.schedule().timeText().get(), "2:59");
    EXPECT_EQ(m.schedule().clock(local(2026, 1, 15, 14, 59)), (ComposerSchedule::ClockText{"2:59", true}));
    m.schedule().toggleScheduler();
    EXPECT_FALSE(m.schedule().scheduleAt().get());
}

TEST_F(ScheduleTest, SendingRefusesWithoutAnAddressPastTheWindowOrTooSoon) {
    // Bo has no igsid.
    auto& bo = shown("p2", "t2");
    bo.setDraft("hello");
    bo.schedule().openScheduler();
    bo.schedule().scheduleSend();
    EXPECT_EQ(bo.schedule().scheduleNote().get(), ComposerSchedule::kNoAddress);

    // Ann's window closed an hour ago; a moment just gone but after the
    // window's end is refused for the window, not for being past.
    inbound(clock_.now() - 25 * 3600);
    auto& ann = shown();
    ann.setDraft("hello");
    ann.schedule().openScheduler();
    ann.schedule().setTime("7:59", false);
    ann.schedule().scheduleSend();
    EXPECT_EQ(ann.schedule().scheduleNote().get(),
              std::string(ComposerSchedule::kPastWindow) + nyCalendar_->dateTime(clock_.now() - 3600) + ".");
    EXPECT_NE(ann.schedule().scheduleNote().get().find("Jan 15, 2026"), std::string::npos);

    // Heard from just now: 20 seconds ahead is too soon.
    inbound(clock_.now());
    clock_.advance(40);  // 08:00:40
    ann.schedule().setTime("8:01", false);
    ann.schedule().scheduleSend();
    EXPECT_EQ(ann.schedule().scheduleNote().get(), ComposerSchedule::kInFuture);
    ann.settle();
    EXPECT_EQ(calls("/ig/schedule"), 0u);
}

TEST_F(ScheduleTest, AnAcceptedMomentGoesToTheGatewayAndTheComposerEmpties) {
    gw_.on("/ig/schedule", Reply::json({{"error", "x"}}));
    auto& m = shown();
    m.setDraft("  Still keen?\n");
    m.arrive({ComposerLink{"l1", "Price list", "https://shop.example/p", "bio", "shop.example/p"},
              "https://go.example/ab", "a1", 1});
    m.arrive({ComposerLink{"l2", "Unminted", "https://shop.example/q", "bio", "shop.example/q"}, "", "a2", 1});
    m.schedule().openScheduler();
    m.schedule().setCancelOnReply(false);
    // 31 seconds ahead, inside a window that counts from now.
    m.schedule().setTime("8:00", false);
    clock_.set(local(2026, 1, 15, 7, 59, 29));
    m.schedule().scheduleSend();
    m.settle();

    ASSERT_EQ(calls("/ig/schedule"), 1u);
    const json sent = gw_.requests("/ig/schedule")[0].json;
    EXPECT_EQ(sent["to"], kAnnIgsid);
    EXPECT_EQ(sent["text"], "Still keen? https://go.example/ab");
    EXPECT_TRUE(sent["at"].is_number_integer());
    EXPECT_EQ(sent["at"].get<std::int64_t>(), static_cast<std::int64_t>(local(2026, 1, 15, 8, 0)));
    EXPECT_EQ(sent["cancelOnReply"], false);
    // Refused: everything stays, the note says why, the list was read again.
    EXPECT_EQ(m.schedule().scheduleNote().get(), "x");
    EXPECT_EQ(m.draft().get(), "  Still keen?\n");
    EXPECT_EQ(m.attached().get().size(), 2u);
    EXPECT_TRUE(m.schedule().scheduleAt().get());
    EXPECT_EQ(paths().back(), "/ig/scheduled");

    gw_.on("/ig/schedule", Reply::json({{"ok", true}}));
    listing({message("ms1", local(2026, 1, 15, 8, 0))}, {});
    m.schedule().scheduleSend();
    m.settle();
    EXPECT_EQ(m.draft().get(), "");
    EXPECT_TRUE(m.attached().get().empty());
    EXPECT_FALSE(m.schedule().scheduleAt().get());
    EXPECT_EQ(m.schedule().scheduleNote().get(), "");
    ASSERT_EQ(m.schedule().scheduledRows().size(), 1u);
    EXPECT_EQ(m.schedule().scheduledRows()[0].message.id, "ms1");
    // Nothing was written locally.
    EXPECT_EQ(rows("SELECT id FROM messages"), 0);
}

TEST_F(ScheduleTest, TheListRefreshesWhilePendingAtItsMomentAndUntilTwoMinutesAfterItFinished) {
    const double due = clock_.now() + 5;
    listing({message("ms1", due)}, {});
    auto& m = shown();
    ASSERT_EQ(calls("/ig/scheduled"), 1u);

    // Due + 3 s comes before the ten-second beat.
    pass(7, m);
    EXPECT_EQ(calls("/ig/scheduled"), 1u);
    listing({}, {message("ms1", due, "sent", due + 1)});
    pass(1, m);
    EXPECT_EQ(calls("/ig/scheduled"), 2u);
    EXPECT_EQ(m.schedule().doneTick().get(), 1);
    ASSERT_EQ(m.schedule().scheduledRows().size(), 1u);
    EXPECT_TRUE(m.schedule().scheduledRows()[0].finished);

    // Every ten seconds while the finished message is recent, then no more.
    pass(10, m);
    EXPECT_EQ(calls("/ig/scheduled"), 3u);
    pass(120, m);
    const auto afterWindow = calls("/ig/scheduled");
    EXPECT_EQ(afterWindow, 3u + 11u);
    EXPECT_TRUE(m.schedule().scheduledRows().empty());
    pass(60, m);
    EXPECT_EQ(calls("/ig/scheduled"), afterWindow);

    // A finished message is listed for 120 seconds after it finished.
    const double now = clock_.now();
    m.schedule().setLists({}, {ScheduledMessage(message("old", 0, "sent", now - 121)),
                               ScheduledMessage(message("new", 0, "failed", now - 119))});
    ASSERT_EQ(m.schedule().recentDone().size(), 1u);
    EXPECT_EQ(m.schedule().recentDone()[0].id, "new");

    // Off screen, nothing is asked.
    m.disappeared();
    listing({message("ms2", clock_.now() + 3600)}, {});
    m.schedule().loadScheduled();
    m.settle();
    const auto offScreen = calls("/ig/scheduled");
    pass(30, m);
    EXPECT_EQ(calls("/ig/scheduled"), offScreen);
}

TEST_F(ScheduleTest, CancellingConfirmsOnlyWhatTheGatewayNoLongerHolds) {
    gw_.on("/ig/unschedule", Reply::json({{"ok", false}}));
    listing({message("ms1", clock_.now() + 3600)}, {message("ms0", 0, "sent", clock_.now() - 30)});
    auto& m = shown();
    const auto before = paths().size();

    // The gateway still lists it: no note, the row stays.
    m.schedule().cancelScheduled("ms1");
    m.settle();
    const auto asked = paths();
    ASSERT_EQ(asked.size(), before + 2);
    EXPECT_EQ(asked[before], "/ig/unschedule");
    EXPECT_EQ(asked[before + 1], "/ig/scheduled");
    EXPECT_EQ(gw_.requests("/ig/unschedule")[0].json["id"], "ms1");
    EXPECT_EQ(m.schedule().cancelNote().get(), "");
    EXPECT_EQ(m.schedule().scheduledRows().size(), 2u);

    // Gone to the finished list: the note shows for three and a half seconds.
    listing({}, {message("ms0", 0, "sent", clock_.now() - 30), message("ms1", 0, "cancelled", clock_.now())});
    m.schedule().cancelScheduled("ms1");
    m.settle();
    EXPECT_EQ(m.schedule().cancelNote().get(), ComposerSchedule::kCancelled);
    delays_.advance(3.4);
    EXPECT_EQ(m.schedule().cancelNote().get(), ComposerSchedule::kCancelled);
    delays_.advance(0.2);
    EXPECT_EQ(m.schedule().cancelNote().get(), "");

    // The × of a finished row asks nothing and hides only that row.
    const auto sentSoFar = paths().size();
    m.schedule().hideFinished("ms0");
    m.settle();
    EXPECT_EQ(paths().size(), sentSoFar);
    ASSERT_EQ(m.schedule().scheduledRows().size(), 1u);
    EXPECT_EQ(m.schedule().scheduledRows()[0].message.id, "ms1");
}

TEST_F(ScheduleTest, AnotherConversationClosesTheCardAndListsItsOwnLead) {
    listing({message("ms1", clock_.now() + 3600)}, {});
    auto& m = shown();
    m.schedule().openScheduler();
    ASSERT_EQ(m.schedule().igsid().get(), kAnnIgsid);
    ASSERT_EQ(m.schedule().pending().get().size(), 1u);

    m.show("p2", "t2", std::nullopt);
    // Nothing of Ann's is left to schedule to while Bo's list loads.
    EXPECT_FALSE(m.schedule().scheduleAt().get());
    EXPECT_EQ(m.schedule().scheduleNote().get(), "");
    EXPECT_EQ(m.schedule().igsid().get(), "");
    m.settle();
    EXPECT_EQ(m.schedule().igsid().get(), "");
    EXPECT_TRUE(m.schedule().scheduledRows().empty());
}

TEST_F(ScheduleTest, TheCalendarKnowsItsZoneWordsWeekdaysAndMonthGrid) {
    ManualClock winter(local(2026, 1, 15, 12, 0));
    EXPECT_EQ(ScheduleCalendar("America/New_York", "en_US", winter).zoneWords(), "New York (EST)");
    EXPECT_EQ(ScheduleCalendar("UTC", "en_US", winter).zoneWords(), "UTC");
    EXPECT_EQ(ScheduleCalendar("America/New_York", "en_US", winter).zoneWords(local(2026, 7, 1, 12, 0)),
              "New York (EDT)");

    const ScheduleCalendar us("America/New_York", "en_US", winter);
    const ScheduleCalendar de("Europe/Berlin", "de_DE", winter);
    EXPECT_EQ(us.firstWeekday(), 1);
    EXPECT_EQ(de.firstWeekday(), 2);
    EXPECT_EQ(us.weekdayHeads().front(), us.shortWeekdays()[0]);
    EXPECT_EQ(de.weekdayHeads().front(), de.shortWeekdays()[1]);
    EXPECT_EQ(us.shortWeekdays()[0], "Sun");

    // February 2026 begins on a Sunday.
    const auto feb = us.month(local(2026, 2, 17, 15, 0));
    EXPECT_EQ(feb.start, local(2026, 2, 1, 0, 0));
    EXPECT_EQ(feb.days, 28);
    EXPECT_EQ(feb.lead, 0);
    EXPECT_EQ(de.month(noonUtc(2026, 2, 17)).lead, 6);
    EXPECT_EQ(us.dayOfMonth(feb.start, 28), local(2026, 2, 28, 0, 0));
    EXPECT_EQ(us.addMonths(feb.start, -2), local(2025, 12, 1, 0, 0));
    EXPECT_EQ(us.monthTitle(feb.start), "February 2026");

    // A clock time the spring jump skips moves to the first one after it.
    EXPECT_EQ(us.onDay(local(2026, 3, 8, 12, 0), 2, 30), local(2026, 3, 8, 3, 0));
    EXPECT_FALSE(us.onDay(std::nan(""), 9, 0));
}

}  // namespace
}  // namespace tavik::test
