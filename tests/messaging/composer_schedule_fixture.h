#pragma once
// Composers on a real workspace store in New York time, a loopback gateway
// that holds scheduled messages, a signed-in machine, and a manual clock and
// delay scheduler moved together. Ann ("p1", thread "t1") has an igsid; Bo
// ("p2", thread "t2") has none.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/composer_model.h"
#include "core/messaging/composer_schedule.h"
#include "core/messaging/ig_typing.h"
#include "core/messaging/schedule_calendar.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/preferences.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/test_gateway.h"
#include "tools_fixture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavik::test {

class ComposerScheduleTest : public ToolsTest {
protected:
    static constexpr const char* kAnnIgsid = "1784100";

    void SetUp() override {
        ToolsTest::SetUp();
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gw_.baseUrl());
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gw_.baseUrl());
        AccountCredential::installSource([] {
            AccountCredential c;
            c.token = "tok-schedule";
            return std::optional<AccountCredential>(c);
        });
        seedComposerLeads(std::nullopt);
        gw_.on("/ig/typing", Reply::json({{"ok", true}}));
        listing({}, {});
        IGTyping::Options t;
        t.clock = &clock_;
        t.db = db_.get();
        t.connected = [] { return false; };
        typing_ = std::make_unique<IGTyping>(std::move(t));
        // A winter Thursday, 08:00 in New York.
        clock_.set(local(2026, 1, 15, 8, 0));
    }
    void TearDown() override {
        for (auto& m : models_) m->settle();
        models_.clear();
        typing_->settle();
        typing_.reset();
        MainThread::drain();
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kPreferenceKey);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        ToolsTest::TearDown();
    }

    static std::shared_ptr<const ScheduleCalendar> calendarIn(const std::string& zone, const ManualClock& clock) {
        return std::make_shared<const ScheduleCalendar>(zone, "en_US", clock);
    }

    ComposerModel& make(const std::string& person, const std::string& thread,
                        const std::string& zone = "America/New_York") {
        ComposerModel::Env env;
        env.db = db_.get();
        env.clock = &clock_;
        env.delays = &delays_;
        env.typing = typing_.get();
        env.voice.makeRecorder = AudioRecorder::tone(clock_, 440);
        env.voice.folder = home_->path() / "voice";
        env.calendar = calendarIn(zone, clock_);
        models_.push_back(std::make_unique<ComposerModel>(person, thread, std::nullopt, std::move(env)));
        return *models_.back();
    }
    // Makes the composer and shows its input row, its first load done.
    ComposerModel& shown(const std::string& person = "p1", const std::string& thread = "t1") {
        auto& m = make(person, thread);
        m.schedule().appear();
        m.settle();
        return m;
    }

    // Seconds since 1970 of a New York wall-clock time.
    double local(int y, int mo, int d, int h, int mi, int s = 0) const {
        return nyCalendar_->onDay(noonUtc(y, mo, d), h, mi).value() + s;
    }
    static double noonUtc(int y, int mo, int d) {
        const std::int64_t yy = y - (mo <= 2);
        const std::int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
        const auto yoe = static_cast<unsigned>(yy - era * 400);
        const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return static_cast<double>(era * 146097 + doe - 719468) * 86400.0 + 12 * 3600.0;
    }

    // The gateway's lists from now on.
    void listing(std::vector<nlohmann::json> pending, std::vector<nlohmann::json> done) {
        gw_.on("/ig/scheduled", Reply::json({{"pending", pending}, {"done", done}}));
    }
    static nlohmann::json message(const std::string& id, double at, const std::string& state = "pending",
                                  double doneAt = 0) {
        return {{"id", id},       {"to", kAnnIgsid}, {"text", "Call tomorrow?"}, {"at", at}, {"cancelOnReply", true},
                {"state", state}, {"doneAt", doneAt}};
    }
    // Moves the clock and the delay scheduler together, a second at a
    // time, letting every load finish on the way.
    void pass(double seconds, ComposerModel& m) {
        for (int i = 0; i < static_cast<int>(seconds + 0.5); ++i) {
            clock_.advance(1);
            delays_.advance(1);
            m.settle();
        }
    }
    std::size_t calls(const std::string& path) const { return gw_.requests(path).size(); }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : gw_.requests()) {
            if (r.path != "/ig/typing") out.push_back(r.path);
        }
        return out;
    }

    TestGateway gw_;
    ManualDelayScheduler delays_;
    std::unique_ptr<IGTyping> typing_;
    std::shared_ptr<const ScheduleCalendar> nyCalendar_ = calendarIn("America/New_York", clock_);
    std::vector<std::unique_ptr<ComposerModel>> models_;
};

}  // namespace tavik::test
