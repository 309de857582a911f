// The inbox and automations gates on a real Instagram link that asks the
// loopback gateway for its status, over a live inbox on a real store: the
// cards by role and state, the inbox world kept per linked account, and the
// Automations room only while the link is ready.
#include "ui/shell/instagram_automations_gate.h"
#include "ui/shell/instagram_inbox_gate.h"

#include "core/gateway/gateway_address.h"
#include "core/messaging/instagram_link.h"
#include "core/platform/preferences.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/shots.h"
#include "support/test_gateway.h"
#include "ui/design/os_pill_button.h"
#include "ui/messaging/history_import_surface.h"

#include <QApplication>
#include <QTest>

#include <mutex>

namespace tavik {
namespace {

using nlohmann::json;

const char* kScopes = "instagram_business_basic,instagram_business_manage_messages";

json status(bool connected, const std::string& igId = "ig-1", const std::string& scopes = kScopes) {
    return {{"ok", true},         {"connected", connected}, {"configured", true}, {"igId", igId},
            {"username", "lena"}, {"scopes", scopes},       {"subscribed", true}};
}

class InstagramGatesTest : public test::InboxModelTest {
protected:
    void SetUp() override {
        test::InboxModelTest::SetUp();
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gw.baseUrl());
        gw.on("GET", "/ig/status", [this](const test::GatewayRequest&) {
            std::lock_guard lock(mutex_);
            if (!status_) return test::Reply::json({{"error", "down"}}, 503);
            return test::Reply::json(*status_);
        });
        gw.on("GET", "/ig/history", test::Reply::json({{"ok", true}, {"history", {{"status", "not_started"}}}}));
        signInOwner();
        InstagramLink::Options options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.db = db.get();
        options.team = team.get();
        link = std::make_unique<InstagramLink>(options);
    }
    void TearDown() override {
        link.reset();
        MainThread::drain();
        test::InboxModelTest::TearDown();
    }

    void signInOwner() {
        AccountCredential c;
        c.token = "tok";
        c.email = "owner@ex.com";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }
    void answer(std::optional<json> s) {
        std::lock_guard lock(mutex_);
        status_ = std::move(s);
    }
    // Until the link's requests have come back and been applied.
    void land() {
        link->settle();
        MainThread::drain();
        QApplication::processEvents();
    }
    void read(std::optional<json> s) {
        answer(std::move(s));
        link->refresh();
        land();
    }
    std::size_t statusReads() const { return gw.requests("/ig/status").size(); }

    InstagramGateEnv gateEnv(bool owner) {
        InstagramGateEnv env;
        env.link = link.get();
        env.isOwner = [owner] { return owner; };
        env.accessIdentity = [] { return std::string("t|owner@ex.com"); };
        env.connect = [this] { ++connects; };
        return env;
    }
    std::unique_ptr<InstagramInboxGate> inboxGate(bool owner, InboxModel* inbox = nullptr) {
        InstagramInboxGate::Env env;
        static_cast<InstagramGateEnv&>(env) = gateEnv(owner);
        env.inbox = inbox;
        env.scheduler = &scheduler;
        env.clock = &clock;
        env.buildWorld = [this](QWidget* parent) {
            ++worldsBuilt;
            auto* w = new QWidget(parent);
            w->setObjectName(QStringLiteral("world"));
            return w;
        };
        auto gate = std::make_unique<InstagramInboxGate>(std::move(env));
        gate->resize(900, 640);
        return gate;
    }

    test::TestGateway gw;
    ManualDelayScheduler scheduler;
    std::unique_ptr<InstagramLink> link;
    std::mutex mutex_;
    std::optional<json> status_;
    int connects = 0;
    int worldsBuilt = 0;
};

TEST_F(InstagramGatesTest, CardsByRoleAndState) {
    struct Case {
        const char* name;
        std::optional<json> reply;  // none: the service answers 503
        bool owner;
        const char* inboxTitle;
        bool connectPill, askOwner, checkPill, error;
        const char* automationsTitle;
    };
    const std::vector<Case> cases = {
        {"inbox-gate-owner-not-connected", status(false), true, "Connect Instagram to open your inbox", true, false,
         true, false, "Connect Instagram to open Automations"},
        {"inbox-gate-member-not-connected", status(false), false, "Connect Instagram to open your inbox", false, true,
         true, false, "Connect Instagram to open Automations"},
        // The first read fails: no connect row, the error and "Check connection".
        {"inbox-gate-unavailable", std::nullopt, true, "Instagram connection unavailable", false, false, true, true,
         "Checking your Instagram connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link = std::make_unique<InstagramLink>(
            InstagramLink::Options{{}, &clock, &scheduler, db.get(), team.get(), {}, {}});
        answer(c.reply);
        auto gate = inboxGate(c.owner);
        InstagramAutomationsGate::Env autoEnv;
        static_cast<InstagramGateEnv&>(autoEnv) = gateEnv(c.owner);
        InstagramAutomationsGate automations(std::move(autoEnv));
        automations.resize(900, 640);
        // Before any answer the inbox card offers nothing to press.
        gate->show();
        automations.show();
        ASSERT_NE(gate->card(), nullptr);
        EXPECT_EQ(gate->card()->title(), "Instagram connection unavailable");
        EXPECT_EQ(gate->card()->checkButton(), nullptr);
        EXPECT_NE(automations.card()->checkButton(), nullptr);
        land();

        InstagramGateCard* card = gate->card();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->title(), c.inboxTitle);
        EXPECT_EQ(card->connectButton() != nullptr, c.connectPill);
        EXPECT_EQ(card->askOwnerLine().has_value(), c.askOwner);
        EXPECT_EQ(card->checkButton() != nullptr, c.checkPill);
        EXPECT_EQ(card->error(),
                  c.error ? std::optional<QString>("Instagram is not set up on the server yet.") : std::nullopt);
        EXPECT_EQ(gate->world(), nullptr);
        ASSERT_NE(automations.card(), nullptr);
        EXPECT_EQ(automations.card()->title(), c.automationsTitle);
        EXPECT_EQ(automations.card()->connectButton() != nullptr, c.connectPill);
        EXPECT_NE(automations.card()->checkButton(), nullptr);
        test::saveShot(gate.get(), c.name);
        if (card->connectButton()) {
            QTest::mouseClick(card->connectButton(), Qt::LeftButton);
            EXPECT_EQ(connects, 1);
            connects = 0;
        }
        // "Check connection" reads the status again; it is off while the link is busy.
        const std::size_t before = statusReads();
        QTest::mouseClick(card->checkButton(), Qt::LeftButton);
        land();
        EXPECT_EQ(statusReads(), before + 1);
    }
}

TEST_F(InstagramGatesTest, LinkedButNotReadyOpensTheInboxButNotAutomations) {
    answer(status(true, "ig-1", "instagram_business_basic"));
    auto gate = inboxGate(true);
    InstagramAutomationsGate::Env autoEnv;
    static_cast<InstagramGateEnv&>(autoEnv) = gateEnv(true);
    int rooms = 0;
    autoEnv.buildRoom = [&rooms](QWidget* parent) {
        ++rooms;
        return new QWidget(parent);
    };
    InstagramAutomationsGate automations(std::move(autoEnv));
    automations.resize(900, 640);
    gate->show();
    automations.show();
    land();
    EXPECT_TRUE(gate->linked());
    EXPECT_EQ(gate->card(), nullptr);
    ASSERT_NE(gate->world(), nullptr);
    EXPECT_TRUE(gate->world()->isVisible());
    // The owner's history import is followed while linked.
    EXPECT_TRUE(gate->surface()->enabled());
    EXPECT_EQ(gate->surface()->identity(), "t|owner@ex.com|ig-1");
    ASSERT_NE(automations.card(), nullptr);
    EXPECT_EQ(automations.card()->title(), "Connect Instagram to open Automations");
    EXPECT_EQ(rooms, 0);
    test::saveShot(&automations, "automations-gate-not-ready");

    // Ready: the room is built; not ready again: it is removed.
    read(status(true));
    EXPECT_EQ(rooms, 1);
    EXPECT_NE(automations.room(), nullptr);
    EXPECT_EQ(automations.card(), nullptr);
    read(status(false));
    EXPECT_EQ(automations.room(), nullptr);
    // The inbox world stays built, out of sight, behind the card; the surface stops.
    ASSERT_NE(gate->world(), nullptr);
    EXPECT_FALSE(gate->world()->isVisible());
    EXPECT_NE(gate->card(), nullptr);
    EXPECT_FALSE(gate->surface()->enabled());
    EXPECT_EQ(gate->surface()->identity(), "t|owner@ex.com|");
    // A gate shown with a status already loaded reads nothing.
    const std::size_t reads = statusReads();
    auto second = inboxGate(true);
    second->show();
    land();
    EXPECT_EQ(statusReads(), reads);
}

TEST_F(InstagramGatesTest, ANewAccountBuildsANewWorldAndClearsTheSelectionOtherChangesOnlyReload) {
    seed(3);
    InboxModel& inbox = open();
    answer(status(true, "ig-1"));
    auto gate = inboxGate(true, &inbox);
    gate->show();
    land();
    settle();
    ASSERT_EQ(worldsBuilt, 1);
    QWidget* first = gate->world();
    EXPECT_EQ(gate->worldKey(), "ig-1");
    inbox.setSelectedId(std::string("p2"));
    settle();
    ASSERT_EQ(inbox.selectedId(), std::optional<std::string>("p2"));

    // Another field of the same account: the same world, the selection kept, a reload.
    const auto builds = inbox.buildsStarted();
    read(status(true, "ig-1", std::string(kScopes) + ",instagram_business_content_publish"));
    settle();
    EXPECT_EQ(worldsBuilt, 1);
    EXPECT_EQ(gate->world(), first);
    EXPECT_EQ(inbox.selectedId(), std::optional<std::string>("p2"));
    EXPECT_GT(inbox.buildsStarted(), builds);

    // Unlinked and linked again to the same account: the kept world comes back.
    read(status(false, ""));
    EXPECT_EQ(gate->world(), first);
    read(status(true, "ig-1"));
    settle();
    EXPECT_EQ(gate->world(), first);
    EXPECT_EQ(inbox.selectedId(), std::optional<std::string>("p2"));

    // A different account: a new world, the selection cleared.
    read(status(true, "ig-2"));
    settle();
    EXPECT_EQ(worldsBuilt, 2);
    EXPECT_EQ(gate->worldKey(), "ig-2");
    // Cleared: the model is back on its own first choice.
    EXPECT_NE(inbox.selectedId(), std::optional<std::string>("p2"));
}

}  // namespace
}  // namespace tavik
