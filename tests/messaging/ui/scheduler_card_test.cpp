// The scheduler card, the command card, the scheduled list and the arrival
// of a link chip, inside a real composer: a real workspace store in a
// temporary home, the loopback gateway playing Instagram, a New York
// calendar in English, and the test's own clock and delay scheduler.
#include "ui/messaging/scheduler_card.h"

#include "core/messaging/composer_schedule.h"
#include "core/messaging/inbox_model.h"
#include "core/team/team_store.h"
#include "core/util/notification_center.h"
#include "messaging/ui/composer_view_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/os_pill_button.h"
#include "ui/messaging/composer_link_arrival.h"
#include "ui/messaging/scheduled_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <atomic>

#include <nlohmann/json.hpp>

namespace tavik::test {
namespace {

// Noon UTC on days in months the grid cases need.
constexpr double kAugust2027 = 1'818'331'200;  // August 2027 starts on a Sunday
constexpr double kMay2027 = 1'810'382'400;     // May 2027 (31 days) starts on a Saturday
constexpr double kHour = 3600;

std::vector<int> pickableDays(const SchedulerCard& card) {
    std::vector<int> out;
    for (const auto& d : card.days())
        if (d.pickable) out.push_back(d.day);
    return out;
}

class SchedulerCardTest : public ComposerViewTest {
protected:
    ComposerSchedule& schedule() { return view->model().schedule(); }
    SchedulerCard& openCard() {
        if (!view) open();
        schedule().openScheduler();
        settle();
        // As tall as the open card asks, as a roomy conversation pane gives it.
        view->resize(view->width(), view->sizeHint().height());
        settle();
        return *view->schedulerCard();
    }
};

TEST(SchedulerCardGridTest, MonthRowsAreSevenCellsWithBlanksAround) {
    struct Case {
        int lead, days;
        std::size_t rows;
        std::vector<int> first, last;
    };
    for (const Case& c : {
             Case{0, 28, 4, {1, 2, 3, 4, 5, 6, 7}, {22, 23, 24, 25, 26, 27, 28}},
             Case{6, 31, 6, {0, 0, 0, 0, 0, 0, 1}, {30, 31, 0, 0, 0, 0, 0}},
             Case{3, 30, 5, {0, 0, 0, 1, 2, 3, 4}, {26, 27, 28, 29, 30, 0, 0}},
         }) {
        SCOPED_TRACE(::testing::Message() << c.lead << " " << c.days);
        const auto rows = SchedulerCard::monthRows(c.lead, c.days);
        ASSERT_EQ(rows.size(), c.rows);
        for (const auto& r : rows) EXPECT_EQ(r.size(), 7u);
        EXPECT_EQ(rows.front(), c.first);
        EXPECT_EQ(rows.back(), c.last);
    }
}

TEST_F(SchedulerCardTest, TheCalendarStartsOnTheLocalesFirstWeekday) {
    SchedulerCard& card = openCard();
    EXPECT_EQ(card.heads(), (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_EQ(card.monthTitle(), "January 2027");
    const auto chosen = schedule().scheduleAt().get();

    // A month beginning on the first weekday has no leading blanks.
    schedule().setCalMonth(kAugust2027);
    settle();
    EXPECT_EQ(card.monthTitle(), "August 2027");
    ASSERT_FALSE(card.rows().empty());
    EXPECT_EQ(card.rows()[0][0], 1);

    // A 31-day month beginning on the last weekday spans six rows.
    schedule().setCalMonth(kMay2027);
    settle();
    ASSERT_EQ(card.rows().size(), 6u);
    EXPECT_EQ(card.rows()[0], (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(card.rows()[5], (std::vector<int>{30, 31, 0, 0, 0, 0, 0}));
    EXPECT_EQ(card.days().size(), 31u);
    ASSERT_NE(card.dayButton(31), nullptr);
    EXPECT_TRUE(card.dayButton(31)->isVisible());
    EXPECT_EQ(card.dayButton(31)->accessibleName(), "Monday, May 31, 2027");

    // Browsing moves the month only, across the year's end too.
    QTest::mouseClick(card.nextMonth(), Qt::LeftButton);
    settle();
    EXPECT_EQ(card.monthTitle(), "June 2027");
    for (int i = 0; i < 6; ++i) QTest::mouseClick(card.previousMonth(), Qt::LeftButton);
    settle();
    EXPECT_EQ(card.monthTitle(), "December 2026");
    EXPECT_TRUE(pickableDays(card).empty());
    EXPECT_EQ(schedule().scheduleAt().get(), chosen);
}

TEST_F(SchedulerCardTest, PickableDaysRunFromTodayToTheWindowsLastDay) {
    struct Case {
        const char* what;
        double clockShift;  // from Friday 15 January 2027, 03:00 in New York
        double inboundAgo;  // the last inbound message
        std::vector<int> pickable;
        bool open;
    };
    for (const Case& c : {
             Case{"ended yesterday", 0, 48 * kHour, {}, false},
             Case{"23 h ago, ending within today", 0, 23 * kHour, {15}, true},
             Case{"23 h ago, crossing midnight", 20.5 * kHour, 23 * kHour, {15, 16}, true},
         }) {
        SCOPED_TRACE(c.what);
        if (view) view->model().settle();
        view.reset();
        StoreProbe(*db).exec("DELETE FROM messages");
        // The cases run in time order: the clock only moves forward.
        clock.advance(kComposerNow + c.clockShift - clock.now());
        inbound("in_" + std::string(c.what), clock.now() - c.inboundAgo);
        SchedulerCard& card = openCard();
        EXPECT_EQ(pickableDays(card), c.pickable);
        EXPECT_EQ(card.scheduleButton()->isEnabled(), c.open);
        if (c.open) {
            EXPECT_TRUE(card.windowLine().startsWith(QString::fromUtf8(SchedulerCard::kUntil)))
                << card.windowLine().toStdString();
            EXPECT_FALSE(card.windowWarns());
        } else {
            EXPECT_EQ(card.windowLine(), QString::fromUtf8(SchedulerCard::kWaiting));
            EXPECT_TRUE(card.windowWarns());
            // A day outside the window cannot be clicked.
            const auto before = schedule().scheduleAt().get();
            QTest::mouseClick(card.dayButton(16), Qt::LeftButton);
            settle();
            EXPECT_EQ(schedule().scheduleAt().get(), before);
        }
    }
    // Across midnight the proposal is a minute before the window closes,
    // tomorrow; picking today moves the chosen moment there and keeps its
    // clock time.
    SchedulerCard& card = *view->schedulerCard();
    const double proposed = *schedule().scheduleAt().get();
    EXPECT_EQ(calendar->hourMinute(proposed), (ScheduleCalendar::HourMinute{0, 29}));
    QTest::mouseClick(card.dayButton(15), Qt::LeftButton);
    settle();
    const double at = *schedule().scheduleAt().get();
    EXPECT_EQ(calendar->hourMinute(at), (ScheduleCalendar::HourMinute{0, 29}));
    EXPECT_EQ(calendar->startOfDay(at), calendar->startOfDay(clock.now()));
    const auto days = card.days();
    const auto sel = std::find_if(days.begin(), days.end(), [](const auto& d) { return d.selected; });
    ASSERT_NE(sel, days.end());
    EXPECT_EQ(sel->day, 15);
}

TEST_F(SchedulerCardTest, TimeSwitchChoicesAndClose) {
    SchedulerCard& card = openCard();
    // Opened at the proposal: 9:00 AM today.
    EXPECT_EQ(card.timeField()->text(), "9:00");
    auto hourMinute = [&] { return calendar->hourMinute(*schedule().scheduleAt().get()); };

    QLineEdit* field = card.timeField();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("8 pm"));
    settle();
    EXPECT_EQ(hourMinute(), (ScheduleCalendar::HourMinute{20, 0}));
    EXPECT_EQ(schedule().timeText().get(), "8 pm");
    // The typed suffix wins over the switch.
    QTest::mouseClick(card.amButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(hourMinute(), (ScheduleCalendar::HourMinute{20, 0}));
    // A bare hour takes the shown half; the switch then moves it.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("7"));
    settle();
    EXPECT_EQ(hourMinute(), (ScheduleCalendar::HourMinute{19, 0}));
    QTest::mouseClick(card.amButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(hourMinute(), (ScheduleCalendar::HourMinute{7, 0}));
    // Typed key by key, "13:00" is "1" (accepted) and then refused texts:
    // the moment keeps the last accepted value and the text stays as typed.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("13:00"));
    settle();
    EXPECT_EQ(hourMinute(), (ScheduleCalendar::HourMinute{1, 0}));
    EXPECT_EQ(field->text(), "13:00");

    // The two choices: exactly one chosen, and the choice survives closing.
    EXPECT_TRUE(schedule().cancelOnReply().get());
    QTest::mouseClick(card.choice(0), Qt::LeftButton);
    settle();
    EXPECT_FALSE(schedule().cancelOnReply().get());

    view->input()->field()->setPlainText(QStringLiteral("Still keen?"));
    settle();
    QTest::mouseClick(card.closeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(schedule().scheduleAt().get());
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(view->model().draft().get(), "Still keen?");
    schedule().openScheduler();
    settle();
    EXPECT_TRUE(card.isVisible());
    EXPECT_FALSE(schedule().cancelOnReply().get());
}

TEST_F(SchedulerCardTest, TheButtonSchedulesOrSaysWhyNot) {
    gateway.on("/ig/schedule", Reply::json({{"ok", true}}));
    gateway.on("/ig/scheduled", Reply::json({{"pending", nlohmann::json::array()}, {"done", nlohmann::json::array()}}));
    // Their last message came 23 hours ago: one hour left, until 04:00.
    inbound("in_1", kComposerNow - 23 * kHour);
    open();
    settleTasks(*view);
    SchedulerCard& card = openCard();
    view->input()->field()->setPlainText(QStringLiteral("Here is the link"));
    settle();
    EXPECT_EQ(card.statusLine(), "Your local time · New York (EST)");
    saveShot(view.get(), "scheduler-card-open");
    saveShot(view.get(), "scheduler-card-open", 2.0);

    // 11:00 lies past the window: the line warns and the button refuses.
    card.timeField()->clear();
    QTest::keyClicks(card.timeField(), QStringLiteral("11am"));
    settle();
    EXPECT_TRUE(card.windowLine().startsWith(QString::fromUtf8(SchedulerCard::kEarlier)));
    EXPECT_TRUE(card.windowWarns());
    QTest::mouseClick(card.scheduleButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(card.statusLine().startsWith(QString::fromUtf8(ComposerSchedule::kPastWindow)))
        << card.statusLine().toStdString();
    saveShot(view.get(), "scheduler-card-too-late");
    saveShot(view.get(), "scheduler-card-too-late", 2.0);
    settleTasks(*view);
    EXPECT_TRUE(gateway.requests("/ig/schedule").empty());

    // 03:30 is inside: the service gets it, the card closes and the draft goes.
    card.timeField()->clear();
    QTest::keyClicks(card.timeField(), QStringLiteral("3:30"));
    settle();
    QTest::mouseClick(card.scheduleButton(), Qt::LeftButton);
    settleTasks(*view);
    const auto sent = gateway.requests("/ig/schedule");
    ASSERT_EQ(sent.size(), 1u) << card.statusLine().toStdString() << " / " << card.summary().toStdString();
    const auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body["text"], "Here is the link");
    EXPECT_EQ(body["to"], "1784100");
    EXPECT_EQ(body["at"], nlohmann::json(std::int64_t(kComposerNow + 1800)));
    EXPECT_FALSE(schedule().scheduleAt().get());
    EXPECT_FALSE(card.isVisible());
    EXPECT_TRUE(view->input()->text().isEmpty());
    EXPECT_EQ(messages(), 1);  // only their inbound message: nothing is written locally
}

TEST_F(SchedulerCardTest, AClosedWindowDisablesTheButton) {
    inbound("in_1", kComposerNow - 50 * kHour);
    SchedulerCard& card = openCard();
    EXPECT_FALSE(card.scheduleButton()->isEnabled());
    EXPECT_EQ(card.windowLine(), QString::fromUtf8(SchedulerCard::kWaiting));
    saveShot(view.get(), "scheduler-card-closed");
    saveShot(view.get(), "scheduler-card-closed", 2.0);
}

TEST_F(SchedulerCardTest, AWindowThatClosesWhileTheCardIsOpenDisablesTheButton) {
    inbound("in_1", kComposerNow - 23 * kHour);
    SchedulerCard& card = openCard();
    ASSERT_TRUE(card.scheduleButton()->isEnabled());
    clock.advance(kHour + 1);
    delays.advance(SchedulerCard::kRedrawSeconds);
    settle();
    EXPECT_FALSE(card.scheduleButton()->isEnabled());
    EXPECT_EQ(card.windowLine(), QString::fromUtf8(SchedulerCard::kWaiting));
}

TEST_F(SchedulerCardTest, TheCommandCardOpensTheScheduler) {
    ComposerView& v = open();
    v.input()->field()->setPlainText(QStringLiteral("/"));
    settle();
    ASSERT_TRUE(v.commandsCard()->isVisible());
    saveShot(&v, "composer-command-card");
    saveShot(&v, "composer-command-card", 2.0);
    // A second character closes it and keeps the text.
    v.input()->field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(v.input()->field(), QStringLiteral("s"));
    settle();
    EXPECT_FALSE(v.commandsCard()->isVisible());
    EXPECT_EQ(v.input()->text(), "/s");
}

// The gateway lists one pending message (or, once cancelled, among the
// finished ones) and two that finished lately.
nlohmann::json scheduledListing(bool withPending) {
    nlohmann::json pending = nlohmann::json::array();
    nlohmann::json cancelled = nlohmann::json::array();
    if (!withPending)
        cancelled.push_back(
            {{"id", "ms_1"}, {"text", "Still keen?"}, {"state", "cancelled"}, {"doneAt", kComposerNow}});
    else
        pending.push_back({{"id", "ms_1"},
                           {"to", "1784100"},
                           {"text", "Still keen on the call? Here's the link again."},
                           {"at", kComposerNow + 26 * kHour},
                           {"cancelOnReply", true}});
    nlohmann::json listing = {
        {"pending", pending},
        {"done",
         {{{"id", "ms_2"}, {"text", "Doors open tomorrow."}, {"state", "sent"}, {"doneAt", kComposerNow - 30}},
          {{"id", "ms_3"},
           {"text", "Our prices change on Monday."},
           {"state", "failed"},
           {"error", "Instagram refused it."},
           {"doneAt", kComposerNow - 10}},
          {{"id", "ms_old"}, {"text", "Gone"}, {"state", "sent"}, {"doneAt", kComposerNow - 121}}}}};
    for (auto& m : cancelled) listing["done"].push_back(m);
    return listing;
}

std::vector<std::string> requestPaths(const TestGateway& gateway) {
    std::vector<std::string> out;
    for (const auto& r : gateway.requests()) out.push_back(r.path);
    return out;
}

TEST_F(SchedulerCardTest, TheListCancelsPendingAndHidesFinishedMessages) {
    std::atomic<bool> listed{true};
    gateway.on("/ig/scheduled", [&](const GatewayRequest&) { return Reply::json(scheduledListing(listed.load())); });
    gateway.on("/ig/unschedule", Reply::json({{"ok", true}}));
    ComposerView& v = open();
    settleTasks(v);
    ScheduledList& list = *v.scheduledList();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.rows()[0].id, "ms_1");
    EXPECT_FALSE(list.rows()[0].finished);
    EXPECT_TRUE(list.rows()[0].cancelsOnReply);
    // (The locale's own spaces sit between the time and its marker.)
    EXPECT_TRUE(list.rows()[0].when.startsWith("Jan 16, 2027, 5:00")) << list.rows()[0].when.toStdString();
    EXPECT_TRUE(list.rows()[1].when.startsWith("Sent 2:59")) << list.rows()[1].when.toStdString();
    EXPECT_FALSE(list.rows()[1].when.contains("2027"));
    EXPECT_FALSE(list.rows()[1].warns);
    EXPECT_EQ(list.rows()[2].when, "Not sent: Instagram refused it.");
    EXPECT_TRUE(list.rows()[2].warns);
    saveShot(&v, "composer-scheduled-list");
    saveShot(&v, "composer-scheduled-list", 2.0);

    // × on the pending one: unschedule, then a reload; the gateway still
    // lists it, so nothing claims it was cancelled.
    const std::size_t before = gateway.requests().size();
    QTest::mouseClick(list.rows()[0].remove, Qt::LeftButton);
    settleTasks(v);
    auto paths = requestPaths(gateway);
    ASSERT_EQ(paths.size(), before + 2);
    EXPECT_EQ(paths[before], "/ig/unschedule");
    EXPECT_EQ(paths[before + 1], "/ig/scheduled");
    EXPECT_EQ(nlohmann::json::parse(gateway.requests("/ig/unschedule")[0].body)["id"], "ms_1");
    EXPECT_TRUE(v.model().schedule().cancelNote().get().empty());
    EXPECT_FALSE(list.noteBanner()->isVisible());
    ASSERT_EQ(list.rows().size(), 3u);

    // × on a finished one sends nothing and hides it.
    QTest::mouseClick(list.rows()[1].remove, Qt::LeftButton);
    settleTasks(v);
    EXPECT_EQ(gateway.requests().size(), before + 2);
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.rows()[1].id, "ms_3");

    // Once the gateway lets it go, the note confirms it.
    listed = false;
    QTest::mouseClick(list.rows()[0].remove, Qt::LeftButton);
    settleTasks(v);
    EXPECT_EQ(list.note()->text(), QString::fromUtf8(ComposerSchedule::kCancelled));
    EXPECT_TRUE(list.noteBanner()->isVisible());
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.rows()[0].id, "ms_3");
    EXPECT_EQ(list.rows()[1].when, "Cancelled — they replied first");
    saveShot(&v, "composer-scheduled-list-note");
    saveShot(&v, "composer-scheduled-list-note", 2.0);
    delays.advance(ComposerSchedule::kCancelNoteSeconds);
    settle();
    EXPECT_FALSE(list.noteBanner()->isVisible());
}

// The arrival of the newest chip in the tray, and when its outline lit
// (seconds after it appeared, on the delay scheduler's time line).
struct Arrival {
    ComposerLinkArrival* arrival = nullptr;
    std::shared_ptr<std::vector<double>> flashes = std::make_shared<std::vector<double>>();
};

Arrival watchNewestChip(ComposerView& v, const DelayScheduler& delays) {
    Arrival a;
    if (v.trayCards().empty()) return a;
    a.arrival = v.trayCards().back()->findChild<ComposerLinkArrival*>();
    if (!a.arrival) return a;
    const double shown = delays.now();
    QObject::connect(a.arrival, &ComposerLinkArrival::highlightChanged, a.arrival,
                     [flashes = a.flashes, &delays, shown](bool on) {
                         if (on) flashes->push_back(delays.now() - shown);
                     });
    return a;
}

TEST_F(SchedulerCardTest, AnArrivingChipFlashesOnceItHasSettled) {
    test::AnimationClockKeeper keeper;
    ComposerView& v = open();
    struct Case {
        const char* what;
        bool reduce;
        double slow;
        double flashAt;
    };
    int n = 0;
    for (const Case& c : {Case{"normal", false, 1, 0.56}, Case{"reduce motion", true, 1, 0.28},
                          Case{"slowed three times", false, 3, 1.44}}) {
        SCOPED_TRACE(c.what);
        OSMotion::setReduce(c.reduce);
        v.model().setSlowMo(c.slow);
        v.model().arrive(attachedLink("a" + std::to_string(++n), "Pricing", "https://example.com/pricing"));
        settle();
        Arrival a = watchNewestChip(v, delays);
        ASSERT_NE(a.arrival, nullptr);
        EXPECT_DOUBLE_EQ(a.arrival->duration(), ComposerLinkArrival::kBaseSeconds * c.slow);
        // Before settling: above its place, smaller and shadowed, or (reduce
        // motion) only transparent where it stands.
        const auto first = a.arrival->look();
        EXPECT_EQ(first.opacity, 0);
        EXPECT_EQ(first.offsetY, c.reduce ? 0 : -ComposerLinkArrival::kDrop);
        EXPECT_EQ(first.scale, c.reduce ? 1 : ComposerLinkArrival::kStartScale);
        EXPECT_EQ(first.shadowAlpha, c.reduce ? 0 : ComposerLinkArrival::kShadowAlpha);
        delays.advance(ComposerLinkArrival::kLeadIn);
        ASSERT_TRUE(a.arrival->settled());
        if (c.reduce) {
            test::advanceAnimations(80);
            EXPECT_GT(a.arrival->look().opacity, 0);
            EXPECT_LT(a.arrival->look().opacity, 1);
            EXPECT_EQ(a.arrival->look().offsetY, 0);
        }
        delays.advance(3);
        ASSERT_EQ(a.flashes->size(), 1u);
        EXPECT_NEAR(a.flashes->front(), c.flashAt, 1e-6);
        EXPECT_FALSE(a.arrival->highlighted());
        // The spring comes to rest a little after its response time.
        test::advanceAnimations(3000);
        const auto rest = a.arrival->look();
        EXPECT_EQ(rest.opacity, 1);
        EXPECT_EQ(rest.offsetY, 0);
        EXPECT_EQ(rest.outlineAlpha, 0);
        // The slowing was for one arrival only.
        EXPECT_EQ(v.model().slowMo().get(), 1);
    }

    // A chip taken away before it settles never flashes.
    v.model().arrive(attachedLink("gone", "Pricing", "https://example.com/pricing"));
    settle();
    Arrival a = watchNewestChip(v, delays);
    ASSERT_NE(a.arrival, nullptr);
    QPointer<ComposerLinkArrival> arrival(a.arrival);
    delays.advance(0.1);
    v.model().remove("gone");
    settle();
    delays.advance(3);
    settle();
    EXPECT_TRUE(a.flashes->empty());
    EXPECT_TRUE(!arrival || !arrival->settled());
}

// Two conversations on screen: the selection-bound notifications reach the
// selected lead's composer only, the drive reaches every composer on screen,
// and one taken off screen hears nothing.
TEST_F(SchedulerCardTest, NotificationsFollowTheSelectionAndTheScreen) {
    TeamStore team(*db, clock);
    InboxModel inbox(InboxModel::Env{*db, clock, team, nullptr, nullptr});
    MainThread::drain();
    inbox.setSelectedId(std::string("p1"));
    ComposerLink link;
    link.id = "l1";
    link.label = "Book a call";
    link.destination = "https://cal.example.com/ann";
    ComposerHooks::installLinks([link] { return std::vector<ComposerLink>{link}; });

    ComposerView& ann = open("p1", "t1");
    std::unique_ptr<ComposerView> bo = make("p2", "t2");
    bo->show();
    settle();
    ASSERT_TRUE(ann.listening());
    ASSERT_TRUE(bo->listening());
    auto post = [&](const char* name, const nlohmann::json& info) {
        NotificationCenter::defaultCenter().post(name, ComposerHooks::userInfo(info));
        settle();
    };

    post(ComposerHooks::kVoice, {{"op", "none"}, {"slow", 2}});
    EXPECT_EQ(ann.model().slowMo().get(), 2);
    EXPECT_EQ(bo->model().slowMo().get(), 1);

    post(ComposerHooks::kLinkArrived, {{"id", "l1"}, {"slow", 3}});
    ASSERT_EQ(ann.model().attached().get().size(), 1u);
    EXPECT_TRUE(bo->model().attached().get().empty());
    Arrival a = watchNewestChip(ann, delays);
    ASSERT_NE(a.arrival, nullptr);
    delays.advance(2);
    ASSERT_EQ(a.flashes->size(), 1u);
    EXPECT_NEAR(a.flashes->front(), 1.44, 1e-6);

    post(ComposerHooks::kDrive, {{"draft", "Hello"}});
    EXPECT_EQ(ann.model().draft().get(), "Hello");
    EXPECT_EQ(bo->model().draft().get(), "Hello");

    bo->hide();
    settle();
    EXPECT_FALSE(bo->listening());
    post(ComposerHooks::kDrive, {{"draft", "Bye"}});
    EXPECT_EQ(ann.model().draft().get(), "Bye");
    EXPECT_EQ(bo->model().draft().get(), "Hello");

    bo->model().settle();
    bo.reset();
    view->model().settle();
    view.reset();
}

}  // namespace
}  // namespace tavik::test
