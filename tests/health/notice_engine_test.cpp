#include "core/health/notice_engine.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik {
using nlohmann::json;

namespace {
constexpr double kLaunch = 1'700'000'000;
constexpr double kDay = 86400;

json observation(const std::string& id, double severity, double lastSeenAt, json evidence = json::array({"m1"})) {
    return {{"id", id},
            {"kind", "pattern"},
            {"claim", "Leads from reels close twice as often"},
            {"severity", severity},
            {"evidence", evidence},
            {"lastSeenAt", lastSeenAt}};
}
}  // namespace

class NoticesTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::drain(); }
    std::unique_ptr<NoticeEngine> makeEngine() {
        auto e = std::make_unique<NoticeEngine>(clock);
        e->setObservations([this](int limit) {
            EXPECT_EQ(limit, 24);
            return observations;
        });
        e->setChatOpen([this] { return chatOpen; });
        return e;
    }
    test::TempHome home;
    ManualClock clock{kLaunch};
    json observations = json::array();
    bool chatOpen = false;
};

TEST_F(NoticesTest, TimingAndQualityRules) {
    struct Case {
        const char* name;
        double sinceLaunch;
        std::optional<double> lastFiredAgo;
        json obs;
        std::optional<double> firedAgo;  // of the observation "o"
        bool ignoreTiming, ignoreQuality, chat;
        const char* refusal;  // nullptr: fires
    };
    const double late = 3600;
    const double now = kLaunch + late;
    std::vector<Case> cases = {
        {"quiet at 2 minutes",
         120,
         {},
         observation("o", 0.9, kLaunch + 100),
         {},
         false,
         false,
         false,
         "within the launch quiet period"},
        {"quiet skipped", 120, {}, observation("o", 0.9, kLaunch + 100), {}, true, false, false, nullptr},
        {"quiet exactly 3 minutes",
         180,
         {},
         observation("o", 0.9, kLaunch + 100),
         {},
         false,
         false,
         false,
         "within the launch quiet period"},
        {"chat open", late, {}, observation("o", 0.9, now), {}, false, false, true, "the chat is already open"},
        {"gap exactly 45 minutes",
         late,
         2700,
         observation("o", 0.9, now),
         {},
         false,
         false,
         false,
         "too soon after the last notice"},
        {"gap 45 minutes and a second", late, 2701, observation("o", 0.9, now), {}, false, false, false, nullptr},
        {"severity 0.6", late, {}, observation("o", 0.6, now), {}, false, false, false, nullptr},
        {"severity 0.59",
         late,
         {},
         observation("o", 0.59, now),
         {},
         false,
         false,
         false,
         "no observation passed severity/citation/cooldown"},
        {"severity 0.59 ignoring quality", late, {}, observation("o", 0.59, now), {}, false, true, false, nullptr},
        {"no evidence even ignoring quality",
         late,
         {},
         observation("o", 0.9, now, json::array()),
         {},
         true,
         true,
         false,
         "no observation passed severity/citation/cooldown"},
        {"evidence not strings",
         late,
         {},
         observation("o", 0.9, now, json::array({1})),
         {},
         false,
         false,
         false,
         "no observation passed severity/citation/cooldown"},
        {"seen two days ago",
         late,
         {},
         observation("o", 0.9, now - 2 * kDay),
         {},
         false,
         false,
         false,
         "no observation passed severity/citation/cooldown"},
        {"seen two days ago ignoring quality",
         late,
         {},
         observation("o", 0.9, now - 2 * kDay),
         {},
         false,
         true,
         false,
         nullptr},
        {"fired 6 days ago, both flags",
         late,
         {},
         observation("o", 0.9, now),
         6 * kDay,
         true,
         true,
         false,
         "no observation passed severity/citation/cooldown"},
        {"fired 7 days ago", late, {}, observation("o", 0.9, now), 7 * kDay, false, false, false, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::standard().remove("tavik.notice.lastFiredAt");
        Preferences::standard().remove("tavik.notice.firedAt");
        clock.set(kLaunch);
        auto engine = makeEngine();
        clock.set(kLaunch + c.sinceLaunch);
        double at = clock.now();
        if (c.lastFiredAgo) Preferences::standard().set("tavik.notice.lastFiredAt", at - *c.lastFiredAgo);
        if (c.firedAgo) Preferences::standard().set("tavik.notice.firedAt", json{{"o", at - *c.firedAgo}});
        observations = json::array({c.obs});
        chatOpen = c.chat;
        engine->consider(c.ignoreTiming, c.ignoreQuality);
        if (c.refusal) {
            EXPECT_EQ(engine->lastRefusal(), std::optional<std::string>(c.refusal));
            EXPECT_FALSE(engine->pending());
        } else {
            EXPECT_EQ(engine->lastRefusal(), std::nullopt);
            ASSERT_TRUE(engine->pending());
            EXPECT_EQ(engine->pending()->id, "o");
            EXPECT_TRUE(engine->justArrived());
            EXPECT_EQ(Preferences::standard().number("tavik.notice.lastFiredAt"), at);
            EXPECT_EQ(Preferences::standard().value("tavik.notice.firedAt")->at("o"), at);
        }
    }
}

TEST_F(NoticesTest, FirstPassingObservationInTheIndexOrderFiresOnce) {
    auto engine = makeEngine();
    clock.advance(3600);
    double now = clock.now();
    observations = json::array(
        {json{{"id", 7}}, observation("weak", 0.3, now), observation("a", 0.8, now), observation("b", 0.95, now)});
    int chimes = 0;
    engine->setChime([&] { ++chimes; });
    engine->consider(false, false);
    ASSERT_TRUE(engine->pending());
    EXPECT_EQ(*engine->pending(),
              (TavikNoticeItem{"a", "pattern", "Leads from reels close twice as often", {"m1"}, 0.8}));
    EXPECT_EQ(chimes, 1);
    engine->consider(true, true);
    EXPECT_EQ(engine->lastRefusal(), "one already pending");
}

TEST_F(NoticesTest, LessonsAreTaughtOnceAndNeverLostToAPendingNotice) {
    auto engine = makeEngine();
    engine->offer("x", "something else", false);
    engine->teach("ask");
    EXPECT_EQ(engine->pending()->id, "x");
    EXPECT_FALSE(Preferences::standard().value("tavik.notice.said")->contains("lesson.ask"));

    engine->dismiss();
    engine->teach("ask");
    ASSERT_TRUE(engine->pending());
    EXPECT_EQ(engine->pending()->id, "lesson.ask");
    EXPECT_EQ(engine->pending()->kind, "scripted");
    EXPECT_EQ(engine->pending()->severity, 1.0);
    EXPECT_TRUE(engine->pending()->evidence.empty());
    engine->dismiss();
    engine->teach("ask");
    engine->teach("calendar");
    EXPECT_FALSE(engine->pending());

    // Without `once` the same id shows again and its said time moves.
    clock.advance(10);
    engine->offer("x", "again", false);
    EXPECT_EQ(engine->pending()->claim, "again");
    EXPECT_EQ(Preferences::standard().value("tavik.notice.said")->at("x"), clock.now());
    EXPECT_EQ(engine->lastRefusal(), std::nullopt);
}

TEST_F(NoticesTest, ANoticeNoDisplayTookIsDroppedAfterItsTimeout) {
    auto engine = makeEngine();
    clock.advance(3600);
    observations = json::array({observation("a", 0.9, clock.now()), observation("b", 0.9, clock.now())});
    engine->consider(false, false);
    ASSERT_EQ(engine->pending()->id, "a");

    clock.advance(NoticeEngine::kUnshownTimeoutSeconds - 1);
    engine->consider(true, false);
    EXPECT_EQ(engine->lastRefusal(), "one already pending");

    clock.advance(1);
    engine->consider(true, false);
    ASSERT_TRUE(engine->pending());
    EXPECT_EQ(engine->pending()->id, "b");

    // One the display did put on screen stays until it is dismissed.
    engine->shown();
    clock.advance(10 * NoticeEngine::kUnshownTimeoutSeconds);
    engine->consider(true, true);
    EXPECT_EQ(engine->pending()->id, "b");
}

TEST_F(NoticesTest, FiredMemoryForgetsWhatIsPastItsCooldown) {
    double now = kLaunch + 3600;
    Preferences::standard().set("tavik.notice.firedAt",
                                json{{"old", now - 8 * kDay}, {"recent", now - 2 * kDay}, {"junk", "x"}});
    auto engine = makeEngine();
    clock.set(now);
    observations = json::array({observation("new", 0.9, now)});
    engine->consider(false, false);
    ASSERT_TRUE(engine->pending());
    EXPECT_EQ(*Preferences::standard().value("tavik.notice.firedAt"), (json{{"recent", now - 2 * kDay}, {"new", now}}));
}

TEST_F(NoticesTest, SettingsOfTheWrongTypeFallBackToTheirDefaults) {
    Preferences::standard().set("tavik.notice.minSeverity", "high");
    Preferences::standard().set("tavik.notice.quietMinutes", 0);
    auto engine = makeEngine();
    clock.advance(1);
    observations = json::array({observation("o", 0.59, clock.now())});
    engine->consider(false, false);
    // Past the zero-minute quiet period, held back by the default 0.6 threshold.
    EXPECT_EQ(engine->lastRefusal(), "no observation passed severity/citation/cooldown");
}

}  // namespace tavik
