#pragma once
// An Instagram link over the loopback gateway playing the service's "/ig/"
// paths, a signed-in account, a recording browser, a real workspace store
// with its roster, and virtual time: a manual clock and a manual scheduler
// that the tests move together.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/instagram_link.h"
#include "core/platform/preferences.h"
#include "core/platform/url_opener_fake.h"
#include "core/store/tavik_db.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tavik::test {

class InstagramLinkFixture : public ::testing::Test {
protected:
    static constexpr const char* kToken = "tok-ig";
    static constexpr const char* kEmail = "coach@example.com";
    static constexpr const char* kMessaging = "instagram_business_basic,instagram_business_manage_messages";

    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        db_ = std::make_unique<TavikDB>(home_->path() / "db");
        db_->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db_->open());
        team_ = std::make_unique<TeamStore>(*db_, clock_);
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway_.baseUrl());
        signIn();
        UrlOpener::use(&browser_);
        changed_ = NotificationCenter::defaultCenter().addObserver(InstagramLink::kConnectionChanged,
                                                                   [this](const auto&) { ++announced_; });
        makeLink();
    }
    void TearDown() override {
        changed_.cancel();
        link_.reset();
        MainThread::drain();
        UrlOpener::use(nullptr);
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        team_.reset();
        db_.reset();
        home_.reset();
    }

    void makeLink() {
        link_.reset();
        InstagramLink::Options o;
        o.clock = &clock_;
        o.scheduler = &scheduler_;
        o.db = db_.get();
        o.team = team_.get();
        o.reloadInbox = [this] { ++inboxReloads_; };
        link_ = std::make_unique<InstagramLink>(std::move(o));
    }

    // Signs in as the owner (no team) or as a member of team "t1".
    void signIn(const std::string& email = kEmail, std::optional<std::string> token = std::string(kToken),
                std::optional<std::string> team = std::nullopt) {
        AccountCredential c;
        c.token = std::move(token);
        c.email = email;
        c.team = std::move(team);
        if (c.team) c.role = "setter";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    // Runs the link's requests and their main-thread outcomes until nothing is left.
    void pump() {
        for (int quiet = 0; quiet < 2;) {
            link_->settle();
            quiet = MainThread::drain() == 0 ? quiet + 1 : 0;
        }
    }
    // Moves virtual time (wall clock and scheduler alike), then pumps.
    void advance(double seconds) {
        clock_.advance(seconds);
        scheduler_.advance(seconds);
        pump();
    }

    static nlohmann::json status(bool connected, bool ready = false) {
        nlohmann::json s = {{"ok", true}, {"connected", connected}, {"igId", "17841"}, {"username", "coach.ana"}};
        if (ready) {
            s["subscribed"] = true;
            s["scopes"] = kMessaging;
        }
        return s;
    }
    void answerStatus(const nlohmann::json& body, int code = 200) {
        gateway_.on("GET", "/ig/status", Reply::json(body, code));
    }
    std::size_t sent(const std::string& path) const { return gateway_.requests(path).size(); }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TavikDB> db_;
    std::unique_ptr<TeamStore> team_;
    ManualClock clock_{1'700'000'000.0};
    ManualDelayScheduler scheduler_;
    TestGateway gateway_;
    FakeUrlOpener browser_;
    std::unique_ptr<InstagramLink> link_;
    Subscription changed_;
    int announced_ = 0;
    int inboxReloads_ = 0;
};

}  // namespace tavik::test
