// The new-message alerts switch and pushed notifications meeting the program:
// switching on through the notification centre's permission, switching off,
// whether a notification shows while the program is in front, the
// registration loop started once, and a click reaching the router. Real
// preference files in a temporary home, the saved session in an in-memory
// keyring, a scripted notification centre.
#include "core/messaging/inbox_alerts.h"
#include "core/messaging/active_thread.h"
#include "core/messaging/alert_taps.h"
#include "core/messaging/message_notifications.h"

#include "core/account/saved_session.h"
#include "core/health/health_log.h"
#include "core/platform/keychain_fake.h"
#include "core/platform/preferences.h"
#include "core/platform/user_notifications_fake.h"
#include "core/store/secrets.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavik {

void PrintTo(const AlertPresentation& p, std::ostream* out) {
    *out << (p.banner ? "banner " : "") << (p.list ? "list " : "") << (p.sound ? "sound" : "silent");
}

namespace test {
namespace {

using nlohmann::json;

class InboxAlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::use(&keychain_);
        UserNotifications::install(&centre_);
        MessageNotifications::Hooks hooks;
        hooks.startLoop = [this] { ++loops_; };
        hooks.refresh = [this] {
            ++refreshes_;
            MainThread::post([] {});  // wakes the waiting test
        };
        hooks.open = [this](const NotificationPayload& payload) { opened_.push_back(payload); };
        MessageNotifications::install(hooks);
    }
    void TearDown() override {
        MainThread::drain();
        installActiveThreadProvider({});
        MessageNotifications::install({});
        UserNotifications::install(nullptr);
        Keychain::use(nullptr);
    }

    // Runs the main thread's work until `done` holds (the refresh runs on a
    // thread of its own and posts when it is through).
    static bool untilDone(const std::function<bool()>& done) {
        MainThread::drain();
        while (!done() && MainThread::waitForWork(std::chrono::seconds(10))) MainThread::drain();
        return done();
    }

    std::optional<bool> enableAndWait() {
        std::optional<bool> answer;
        InboxAlerts::enable([&](bool on) { answer = on; });
        EXPECT_TRUE(untilDone([&] { return answer.has_value(); }));
        return answer;
    }

    static void saveSession(const std::optional<std::string>& email) {
        if (!email) {
            Secrets::remove(SavedSession::kSessionItem);
            return;
        }
        SavedSession session;
        session.id = "s-1";
        session.account = "acct-1";
        session.email = *email;
        ASSERT_TRUE(Secrets::write(session.encode(), SavedSession::kSessionItem));
    }

    TempHome home_;
    FakeKeychain keychain_;
    FakeUserNotifications centre_;
    std::atomic<int> loops_{0}, refreshes_{0};
    std::vector<NotificationPayload> opened_;
};

json pushed(const json& payload) { return json{{"aps", {{"alert", "New message"}}}, {"tavik", payload}}; }

TEST_F(InboxAlertsTest, SwitchingOnStoresThePermissionAndTheNoteAndTellsTheService) {
    EXPECT_FALSE(InboxAlerts::enabled()) << "never written reads off";

    centre_.answer({false, std::nullopt});
    EXPECT_EQ(enableAndWait(), false);
    EXPECT_FALSE(InboxAlerts::enabled());
    EXPECT_EQ(InboxAlerts::note(), InboxAlerts::kRefused);
    EXPECT_EQ(refreshes_, 1) << "refused: the service still learns the switch";
    EXPECT_EQ(loops_, 1);
    EXPECT_EQ(centre_.removed(), std::vector<std::string>{DailyBriefNotification::kIdentifier});

    centre_.answer({true, std::nullopt});
    EXPECT_EQ(enableAndWait(), true);
    EXPECT_TRUE(InboxAlerts::enabled());
    EXPECT_EQ(Preferences::standard().value(InboxAlerts::kOnKey), json(true)) << "written to the file at once";
    EXPECT_EQ(InboxAlerts::note(), std::nullopt);
    EXPECT_EQ(refreshes_, 2);
    EXPECT_EQ(loops_, 1) << "the loop runs already";

    // Switching off tells the service, removes the brief and keeps the note.
    centre_.answer({false, std::nullopt});
    EXPECT_EQ(enableAndWait(), false);
    const auto removedBefore = centre_.removed().size();
    InboxAlerts::disable();
    EXPECT_FALSE(InboxAlerts::enabled());
    EXPECT_EQ(centre_.removed().size(), removedBefore + 1);
    EXPECT_EQ(centre_.removed().back(), DailyBriefNotification::kIdentifier);
    EXPECT_TRUE(untilDone([&] { return refreshes_ == 4; }));
    EXPECT_EQ(InboxAlerts::note(), InboxAlerts::kRefused);
}

TEST_F(InboxAlertsTest, AFailedRequestSwitchesOffWithItsErrorAndRegistersNothing) {
    InboxAlerts::setEnabled(true);
    centre_.answer({false, std::string("the notification server hung up")});
    EXPECT_EQ(enableAndWait(), false);
    EXPECT_FALSE(InboxAlerts::enabled());
    EXPECT_EQ(InboxAlerts::note(), "the notification server hung up");
    EXPECT_EQ(refreshes_, 0);
    EXPECT_EQ(loops_, 0);
    EXPECT_TRUE(centre_.removed().empty());

    // With no desktop centre at all the request says so.
    UserNotifications::install(nullptr);
    EXPECT_EQ(enableAndWait(), false);
    EXPECT_EQ(InboxAlerts::note(), UserNotifications::kNotAvailable);
}

TEST_F(InboxAlertsTest, ManyPublishesStartTheRegistrationLoopOnce) {
    for (int i = 0; i < 100; ++i) InboxAlerts::run({}, 1'773'135'000 + i);
    EXPECT_EQ(loops_, 1);

    // Without a registration layer each step is a gap, said once in the health log.
    MessageNotifications::install({});
    HealthLog::shared().resetForTesting();
    for (int i = 0; i < 3; ++i) {
        InboxAlerts::run({}, 0);
        MessageNotifications::refresh();
        MessageNotifications::open({{"account", "a@example.com"}});
    }
    MainThread::drain();
    const auto notes = HealthLog::shared().entries();
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& note : notes) {
        EXPECT_EQ(note.subsystem, "notifications");
        EXPECT_NE(note.message.find("is not available in this build yet"), std::string::npos) << note.message;
    }
}

TEST_F(InboxAlertsTest, InFrontANotificationShowsOnlyForThisAccountAndNotForTheConversationInFront) {
    struct Case {
        const char* name;
        json userInfo;
        std::optional<bool> on;  // none: never written
        std::optional<std::string> session;
        bool provider;                      // whether one is installed
        std::optional<std::string> active;  // what it answers
        std::optional<bool> sound;          // none: never written
        std::optional<AlertPresentation> expect;
    };
    const json mine = {{"account", "coach@EXAMPLE.com"}, {"destination", "conversation"}, {"thread", "t1"}};
    auto with = [&](json changes) {
        json p = mine;
        for (auto& [k, v] : changes.items()) {
            if (v.is_null()) {
                p.erase(k);
            } else {
                p[k] = v;
            }
        }
        return pushed(p);
    };
    const std::optional<std::string> coach = "Coach@Example.com", none;
    const std::optional<AlertPresentation> loud = AlertPresentation{true, true, true},
                                           quiet = AlertPresentation{true, true, false}, hidden;
    const json noAccount = {{"account", nullptr}}, noThread = {{"thread", nullptr}};
    // clang-format off
    const std::vector<Case> cases = {
        {"switch never written",              pushed(mine),                      std::nullopt, coach, true,  "t2", {},    hidden},
        {"switch off",                        pushed(mine),                      false,        coach, true,  "t2", {},    hidden},
        {"session e-mail in other case",      pushed(mine),                      true,         coach, true,  "t2", {},    loud},
        {"another e-mail",                    with({{"account", "x@example.com"}}), true,      coach, true,  "t2", {},    hidden},
        {"session saved, no account",         with(noAccount),                   true,         coach, true,  "t2", {},    hidden},
        {"no session, no account",            with(noAccount),                   true,         none,  true,  "t2", {},    loud},
        {"no session, an account",            pushed(mine),                      true,         none,  true,  "t2", {},    hidden},
        {"thread in front",                   pushed(mine),                      true,         coach, true,  "t1", {},    hidden},
        {"team room in front",                with({{"destination", "team"}, {"thread", "team:c1"}}),
                                                                                 true,         coach, true,  "team:c1", {}, hidden},
        {"settings open or another world",    pushed(mine),                      true,         coach, true,  none, {},    loud},
        {"no provider installed",             pushed(mine),                      true,         coach, false, none, {},    loud},
        {"no thread, nothing in front",       with(noThread),                    true,         coach, true,  none, {},    hidden},
        {"no thread, something in front",     with(noThread),                    true,         coach, true,  "t1", {},    loud},
        {"other destination skips the check", with({{"destination", "daily-brief"}}), true,    coach, true,  "t1", {},    loud},
        {"no destination skips the check",    with({{"destination", nullptr}}),  true,         coach, true,  "t1", {},    loud},
        {"sound off",                         pushed(mine),                      true,         coach, true,  "t2", false, quiet},
        {"sound on",                          pushed(mine),                      true,         coach, true,  "t2", true,  loud},
        {"no payload",                        json{{"aps", {{"alert", "hi"}}}},  true,         coach, true,  "t2", {},    hidden},
        {"payload not an object",             json{{"tavik", "t1"}},             true,         coach, true,  "t2", {},    hidden},
        {"payload with a number",             with({{"thread", 42}}),            true,         coach, true,  "t2", {},    hidden},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& prefs = Preferences::standard();
        c.on ? prefs.set(InboxAlerts::kOnKey, *c.on) : prefs.remove(InboxAlerts::kOnKey);
        c.sound ? prefs.set(InboxAlerts::kSoundKey, *c.sound) : prefs.remove(InboxAlerts::kSoundKey);
        saveSession(c.session);
        if (c.provider) {
            installActiveThreadProvider([active = c.active] { return active; });
        } else {
            installActiveThreadProvider({});
        }
        EXPECT_EQ(AlertTaps::willPresent(c.userInfo), c.expect);

        const auto before = centre_.shown().size();
        AlertTaps::deliver({"n-1", "Lead", "Hi there", c.userInfo, true});
        const auto shown = centre_.shown();
        ASSERT_EQ(shown.size(), before + (c.expect ? 1 : 0));
        if (c.expect) EXPECT_EQ(shown.back().sound, c.expect->sound);
    }
}

TEST_F(InboxAlertsTest, AClickReachesTheRouterWithItsPayloadWhateverTheSwitch) {
    centre_.setClickHandler([](const json& userInfo) { AlertTaps::didReceive(userInfo); });
    InboxAlerts::setEnabled(false);
    const json payload = {{"account", "coach@example.com"}, {"destination", "team"}, {"channel", "lead:p1"}};
    centre_.click(pushed(payload));
    centre_.click(json{{"tavik", {{"account", 1}}}});
    EXPECT_TRUE(opened_.empty()) << "routed on the main thread";
    MainThread::drain();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], payload.get<NotificationPayload>());
}

}  // namespace
}  // namespace test
}  // namespace tavik
