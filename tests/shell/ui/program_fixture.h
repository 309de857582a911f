#pragma once
// The real program on virtual time, for the tests that launch it: the
// delegate with its manual scheduler, a loopback Instagram link, a seeded
// inbox room and the steps that open its conversations and lead panel.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/instagram_link.h"
#include "core/platform/preferences.h"
#include "core/shell/app_activity.h"
#include "core/shell/boot.h"
#include "core/shell/launch_tuning.h"
#include "core/shell/panel_tabs.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/test_gateway.h"
#include "ui/shell/app_delegate.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {
class ComposerView;
class InboxWorld;
class OSContextPanel;
class OSConversation;
}  // namespace tavik

namespace tavik::test {

// A launch on virtual time: the delegate, its launch-phase store and the
// warm-up all run on one manual scheduler.
struct Launch {
    ManualDelayScheduler clock;
    LaunchTuning tuning{[](const std::string&) { return std::optional<std::string>(); }};
    AppActivity activity{true};
    Boot boot;
    int quits = 0;
    AppDelegate delegate;

    explicit Launch(std::vector<std::string> arguments)
        : boot(clock, tuning, activity, bootOptions()),
          delegate(AppDelegate::Environment{clock, boot, tuning, activity, std::move(arguments),
                                            [](const std::string&) { return std::optional<std::string>(); }, false,
                                            [this] { ++quits; }}) {}

    static Boot::Options bootOptions() {
        Boot::Options o;
        o.onboardingNeeded = [] { return false; };
        o.showOnboarding = [] {};
        o.restoreNeeded = [] { return false; };
        o.restoreRun = [] {};
        o.background = [](std::function<void()> work) { work(); };
        return o;
    }

    // Moves virtual time in small steps, running what the steps post.
    void pass(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            MainThread::drain();
            QApplication::processEvents();
        }
    }
};

// The workspace's Instagram link for one launch, signed in, asking the
// loopback gateway for its status. Made before the launch (the gates take it
// when they are built) and gone after it.
struct InstagramAt {
    test::TestGateway gateway;
    std::unique_ptr<InstagramLink> link;

    explicit InstagramAt(bool connected) {
        gateway.on("GET", "/ig/status",
                   test::Reply::json({{"ok", true},
                                      {"connected", connected},
                                      {"configured", true},
                                      {"igId", connected ? "ig-1" : ""},
                                      {"scopes", connected ? "instagram_business_manage_messages" : ""},
                                      {"subscribed", connected}}));
        gateway.on("GET", "/ig/history", test::Reply::json({{"ok", true}, {"history", {{"status", "not_started"}}}}));
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway.baseUrl());
        AccountCredential c;
        c.token = "tok";
        c.email = "owner@example.com";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
        link = std::make_unique<InstagramLink>();
        InstagramLink::useShared(link.get());
    }
    ~InstagramAt() {
        InstagramLink::useShared(nullptr);
        AccountCredential::installSource(nullptr);
    }
    // Until the status reads sent so far have been applied.
    void land(Launch& launch) {
        link->settle();
        launch.pass(0.1);
    }
    // Launches, lets the start-up passes run and the first status land;
    // false when the launch failed.
    bool launch(Launch& launch) {
        if (!launch.delegate.applicationDidFinishLaunching()) return false;
        launch.pass(6);
        land(launch);
        return true;
    }
};

// Lets the program's background work land, a twentieth of a second of the
// program's clock per turn, until `done` holds or 200 turns have passed.
void pumpUntil(Launch& launch, const std::function<bool()>& done);

InboxWorld* inboxWorldOf(Launch& launch);

// The inbox world in a window wide enough for the list, the conversation and
// the lead panel side by side, laid out.
InboxWorld* showInboxWorld(Launch& launch);

// Four conversations "inbox-room-<i>" in the shared store, loaded by the live
// inbox; null when there is no live inbox.
InboxModel* seedInboxRoom(Launch& launch, int n);

// Picks the conversation `id` in the inbox world's list and lets the pick
// settle; null when the live inbox has no such row.
ThreadRowRef pickInboxRow(Launch& launch, InboxModel& inbox, InboxWorld& world, const std::string& id);

// Opens the first of a few seeded conversations in a connected inbox and
// gives the composer under it (null when any step fails).
ComposerView* openFirstComposer(Launch& launch, OSConversation** conversation);

// Opens the lead panel of the second of four seeded conversations on `tab`,
// laid out (null when any step fails).
OSContextPanel* openLeadTab(Launch& launch, PanelTab tab);

}  // namespace tavik::test
