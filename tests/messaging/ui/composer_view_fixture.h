#pragma once
// The composer over a real workspace store in a temporary home, with the
// loopback gateway playing Instagram (Ann has an Instagram id), a tone
// recorder running on the test's clock, the manual delay scheduler and a
// New York calendar for the scheduler.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/composer_hooks.h"
#include "core/messaging/ig_typing.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/schedule_calendar.h"
#include "core/messaging/window_clock.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/file_picker.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/qt/animation_clock.h"
#include "support/store_probe.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"
#include "ui/design/composer.h"
#include "ui/design/motion.h"
#include "ui/messaging/composer_view.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavik::test {

inline constexpr double kComposerNow = 1'800'000'000.0;

// No dialog in a test: the user always cancels.
class CancellingPhotoPicker final : public FilePicker {
public:
    std::optional<std::filesystem::path> choosePhoto() override { return std::nullopt; }
};

inline std::vector<std::string> composerGlyphs(const OSComposer& input) {
    std::vector<std::string> out;
    for (auto* b : input.glyphButtons()) out.push_back(b->objectName().toStdString());
    return out;
}

inline QAbstractButton* composerGlyph(const OSComposer& input, const char* name) {
    for (auto* b : input.glyphButtons())
        if (b->objectName() == QLatin1String(name)) return b;
    return nullptr;
}

inline ComposerModel::Attached attachedLink(const std::string& id, const std::string& label, const std::string& dest) {
    ComposerModel::Attached a;
    a.link.id = "l_" + label;
    a.link.label = label;
    a.link.targetUrl = dest;
    a.link.destination = dest;
    a.url = "https://tvk.link/" + id;
    a.id = id;
    return a;
}

// Ann (with an Instagram id) in thread t1 and Bo, a private lead, in t2;
// the composer is made on demand for one of them.
class ComposerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::drain();
        db = std::make_unique<TavikDB>(home.path() / "db");
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
        StoreProbe probe(*db);
        probe.exec("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1), ('p2','Bo',1)");
        probe.exec(
            "INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','p1','instagram',1),"
            "('t2','p2','instagram',1), ('t3','p1','instagram',1)");
        probe.exec(
            "INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES"
            "('i1','p1','igsid','1784100',0.9,'webhook',1)");
        LeadServices s;
        s.isPrivate = [](const std::string& p) { return p == "p2"; };
        LeadServices::install(s);
        gateway.on("/ig/send", Reply::json({{"messageId", "mid.1"}}));
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway.baseUrl());
        // Scheduled messages go through the workspace gateway.
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gateway.baseUrl());
        AccountCredential c;
        c.token = "tok";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
        typing = std::make_unique<IGTyping>(IGTyping::Options{&clock, db.get(), nullptr, nullptr});
    }
    void TearDown() override {
        if (view) view->model().settle();
        view.reset();
        typing->settle();
        typing.reset();
        MainThread::drain();
        AccountCredential::installSource(nullptr);
        ComposerHooks::installLinks(nullptr);
        OSMotion::setReduce(false);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        Preferences::standard().remove(GatewayAddress::kPreferenceKey);
        LeadServices::install({});
        db.reset();
    }

    // A composer on this store, the test's clock, delays and calendar.
    std::unique_ptr<ComposerView> make(const std::string& person = "p1", const std::string& thread = "t1",
                                       std::optional<double> windowEnd = std::nullopt) {
        ComposerModel::Env env;
        env.db = db.get();
        env.clock = &clock;
        env.delays = &delays;
        env.picker = &picker;
        env.photoFolder = home.path() / "media";
        env.queuePicture = [](const std::string&) {};
        env.voice.folder = home.path() / "voice";
        env.voice.makeRecorder = [this](const std::filesystem::path& file, std::string& error) {
            return AudioRecorder::tone(clock, 440)(file, error);
        };
        env.typing = typing.get();
        env.calendar = calendar;
        // The window line counts down on the shared clock: about five hours left.
        if (!windowEnd) windowEnd = WindowClock::shared().now().get() + 5 * 3600 + 600;
        auto v = std::make_unique<ComposerView>(person, thread, windowEnd, std::move(env));
        v->resize(620, 260);
        return v;
    }
    ComposerView& open(const std::string& person = "p1", const std::string& thread = "t1",
                       std::optional<double> windowEnd = std::nullopt) {
        view = make(person, thread, windowEnd);
        view->show();
        settle();
        return *view;
    }
    // Until the composer's gateway tasks and what they started in turn are done.
    void settleTasks(ComposerView& v) {
        for (int i = 0; i < 4; ++i) {
            v.model().settle();
            settle();
        }
    }
    void settle() {
        MainThread::drain();
        QCoreApplication::processEvents();
        test::advanceAnimations(600);
    }
    // Virtual seconds of recording: the meter ticks every 0.1 s.
    void record(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            clock.advance(0.1);
            delays.advance(0.1);
        }
        settle();
    }
    int messages(const std::string& where = "1=1") {
        return StoreProbe(*db).rows("SELECT id FROM messages WHERE " + where);
    }

    // An inbound message of thread `thread` at `at`: it sets the reply window.
    void inbound(const std::string& id, double at, const std::string& thread = "t1") {
        StoreProbe(*db).exec(
            "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES('" + id + "','" +
            thread + "','in','text','Hi'," + std::to_string(at) + "," + std::to_string(at) + ")");
    }

    TempHome home;
    ManualClock clock{kComposerNow};
    // The scheduler reasons in New York, in English (United States).
    std::shared_ptr<const ScheduleCalendar> calendar =
        std::make_shared<ScheduleCalendar>("America/New_York", "en_US", clock);
    ManualDelayScheduler delays;
    CancellingPhotoPicker picker;
    TestGateway gateway;
    std::unique_ptr<TavikDB> db;
    std::unique_ptr<IGTyping> typing;
    std::unique_ptr<ComposerView> view;
};

}  // namespace tavik::test
