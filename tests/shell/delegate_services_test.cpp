#include "core/shell/delegate_services.h"
#include "core/shell/reindex_scheduler.h"

#include "core/health/health_log.h"
#include "core/platform/preferences.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <thread>

using tavik::DelegateServices;
using tavik::HealthLog;
using tavik::ManualDelayScheduler;
using tavik::ReindexScheduler;

namespace {

// A scheduler on virtual time whose rebuilds land in a list.
struct ReindexRig {
    ManualDelayScheduler clock;
    std::vector<std::function<void()>> backgroundWork;
    ReindexScheduler scheduler{clock,
                               [this](std::function<void()> work) { backgroundWork.push_back(std::move(work)); }};
    int gathers = 0;
    int localChanges = 0;

    ReindexRig() {
        scheduler.setNoteLocalChange([this] { ++localChanges; });
        scheduler.setGather([this]() -> std::function<void()> {
            ++gathers;
            return [] {};
        });
    }
};

int countNotes(const std::string& area) {
    int n = 0;
    for (const auto& e : HealthLog::shared().entries()) n += e.subsystem == area;
    return n;
}

}  // namespace

TEST(ReindexScheduler, OnlyTheLastRequestOfABurstRunsAfterItsOwnDelay) {
    ReindexRig rig;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) rig.clock.advance(0.5);
        rig.scheduler.scheduleReindex(2);
    }
    EXPECT_EQ(rig.localChanges, 3);
    rig.clock.advance(1.9);
    EXPECT_EQ(rig.gathers, 0);
    rig.clock.advance(0.1);
    EXPECT_EQ(rig.gathers, 1);
    EXPECT_EQ(rig.backgroundWork.size(), 1u);
    EXPECT_EQ(rig.scheduler.lastOutcome(), ReindexScheduler::Outcome::rebuilt);
    rig.clock.advance(10);
    EXPECT_EQ(rig.gathers, 1);
}

TEST(ReindexScheduler, AShorterLaterRequestReplacesALongerPendingOne) {
    ReindexRig rig;
    rig.scheduler.scheduleReindex(6);
    rig.scheduler.scheduleReindex(0.1);
    rig.clock.advance(0.1);
    EXPECT_EQ(rig.gathers, 1);
    rig.clock.advance(6);
    EXPECT_EQ(rig.gathers, 1);
    EXPECT_EQ(rig.scheduler.runs(), 1);
}

TEST(ReindexScheduler, WithoutAnIndexARunRecordsThatThereIsNoneAndSaysSoOnce) {
    HealthLog::shared().resetForTesting();
    ManualDelayScheduler clock;
    ReindexScheduler scheduler(clock, [](std::function<void()>) { ADD_FAILURE() << "nothing to rebuild"; });
    scheduler.scheduleReindex(0.1);
    clock.advance(0.1);
    scheduler.scheduleReindex(2);
    clock.advance(2);
    EXPECT_EQ(scheduler.runs(), 2);
    EXPECT_EQ(scheduler.lastOutcome(), ReindexScheduler::Outcome::noIndex);
    EXPECT_EQ(countNotes("knowledge"), 1);
}

TEST(ReindexScheduler, WorkStillWaitingWhenTheSchedulerGoesDoesNothing) {
    ManualDelayScheduler clock;
    int gathers = 0;
    {
        ReindexScheduler scheduler(clock, [](std::function<void()>) {});
        scheduler.setGather([&]() -> std::function<void()> {
            ++gathers;
            return [] {};
        });
        scheduler.scheduleReindex(1);
    }
    clock.advance(2);
    EXPECT_EQ(gathers, 0);
}

TEST(ReindexScheduler, TheOwnQueueRebuildsOffTheCallingThread) {
    ManualDelayScheduler clock;
    ReindexScheduler scheduler(clock);
    std::promise<std::thread::id> rebuiltOn;
    auto rebuilt = rebuiltOn.get_future();
    scheduler.setGather(
        [&]() -> std::function<void()> { return [&] { rebuiltOn.set_value(std::this_thread::get_id()); }; });
    scheduler.scheduleReindex(0.1);
    clock.advance(0.1);
    ASSERT_EQ(rebuilt.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(rebuilt.get(), std::this_thread::get_id());
}

TEST(DelegateServicesFeel, StoredChoicesAsReadAtLaunch) {
    tavik::test::TempHome home;
    struct Row {
        std::optional<nlohmann::json> sound, haptics;
        std::string shownName;
        int variant;
        bool hapticsOn;
    };
    const std::vector<Row> rows = {
        {std::nullopt, std::nullopt, "a", 0, true},
        {"b", false, "b", 1, false},
        {"c", true, "c", 2, true},
        // Unknown names play the first variant but are shown as stored.
        {"chime", std::nullopt, "chime", 0, true},
        {"B", std::nullopt, "B", 0, true},
    };
    for (const auto& row : rows) {
        tavik::Preferences prefs("com.tavikapp.mac");
        prefs.setPersistentDomain(nlohmann::json::object());
        if (row.sound) prefs.set(DelegateServices::kSoundKey, *row.sound);
        if (row.haptics) prefs.set(DelegateServices::kHapticsKey, *row.haptics);
        auto feel = DelegateServices::persistedFeel(prefs);
        EXPECT_EQ(feel.soundName, row.shownName);
        EXPECT_EQ(feel.soundVariant, row.variant) << row.shownName;
        EXPECT_EQ(feel.haptics, row.hapticsOn) << row.shownName;
    }
}

TEST(DelegateServicesText, VersionAndDeviceToken) {
    EXPECT_EQ(DelegateServices::versionText(std::nullopt), "0.0");
    EXPECT_EQ(DelegateServices::versionText(""), "0.0");
    EXPECT_EQ(DelegateServices::versionText("2.14"), "2.14");
    EXPECT_FALSE(DelegateServices::appVersion().empty());

    // Bytes below 16 keep their leading zero; order is the bytes' order.
    const std::string token("\x00\x0f\x10\xa0\xff\x07", 6);
    EXPECT_EQ(DelegateServices::deviceTokenText(token), "000f10a0ff07");
}

TEST(DelegateServicesRegistration, TokenKeptStatusSetAndTheMissingServiceNoted) {
    DelegateServices::resetForTesting();
    HealthLog::shared().resetForTesting();

    DelegateServices::didFailToRegister();
    EXPECT_EQ(DelegateServices::registrationStatus(),
              "This Mac couldn\u2019t register for server notifications. Tavik will retry automatically.");

    DelegateServices::didRegister(std::string("\x01\xab", 2));
    EXPECT_EQ(DelegateServices::pushToken(), "01ab");
    EXPECT_EQ(countNotes("notifications"), 1);

    int refreshes = 0;
    DelegateServices::setRegistrationRefresh([&] { ++refreshes; });
    DelegateServices::didRegister(std::string("\xfe", 1));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(DelegateServices::pushToken(), "fe");
    EXPECT_EQ(countNotes("notifications"), 1);
    DelegateServices::resetForTesting();
}
