#pragma once
// The engine's side of the exchange: the automation store's fixture with the
// exchange bound to its database and manual clock, the loopback gateway as
// the engine (signed in, short waits), leads with an Instagram identity, and
// the alerts' registration loop counted.
#include "automation_store_fixture.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/health/health_log.h"
#include "core/messaging/message_notifications.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "support/test_gateway.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

class AutomationPullFixture : public AutomationStoreFixture {
protected:
    using json = nlohmann::json;

    void SetUp() override {
        AutomationStoreFixture::SetUp();
        MainThread::drain();
        HealthLog::shared().resetForTesting();
        clock.set(kNow);
        AutomationSync::configure({&db, &clock, nullptr});
        AutomationSync::status().set(json{{"state", "never ran"}});
        GatewayLimits limits;
        limits.call = std::chrono::seconds(10);
        limits.maxAnswerBytes = 8u * 1024u * 1024u;
        GatewayLimits::set(limits);
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gateway.baseUrl());
        AccountCredential credential;
        credential.token = "tok-engine";
        credential.email = "owner@example.com";
        AccountCredential::installSource([credential] { return std::optional<AccountCredential>(credential); });
        countAlerts();
    }
    void TearDown() override {
        MainThread::drain();
        MessageNotifications::install({});
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        AutomationSync::configure({});
        HealthLog::shared().resetForTesting();
        AutomationStoreFixture::TearDown();
    }

    // A lead with an Instagram identity and, unless told otherwise, its
    // thread "t_<id>" whose last message was at `lastAt`.
    void lead(const std::string& id, const std::string& igsid, bool thread = true, double lastAt = 100) {
        sql("INSERT INTO people(id, display_name, updated_at) VALUES('" + id + "', 'Lead " + id + "', 1);" +
            "INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES('id_" + id +
            "', '" + id + "', 'igsid', '" + igsid + "', 1.0, 'stated', 1);");
        if (thread)
            sql("INSERT INTO threads(id, person_id, channel, last_message_at, updated_at) VALUES('t_" + id + "', '" +
                id + "', 'instagram', " + std::to_string(lastAt) + ", 1)");
    }

    // The engine answers each pull with the next page; the last one repeats.
    void pages(std::vector<json> answers) {
        auto served = std::make_shared<std::vector<json>>(std::move(answers));
        auto next = std::make_shared<std::atomic<std::size_t>>(0);
        gateway.on("/automations/pull", [served, next](const GatewayRequest&) {
            const std::size_t i = std::min(next->fetch_add(1), served->size() - 1);
            return Reply::json((*served)[i]);
        });
        gateway.on("/automations/ack", Reply::json({{"ok", true}}));
    }
    std::vector<json> bodies(const std::string& path) {
        std::vector<json> out;
        for (const auto& request : gateway.requests(path)) out.push_back(request.json);
        return out;
    }

    // The alerts' registration loop starts once per install: a fresh count.
    void countAlerts() {
        alertLoops = 0;
        MessageNotifications::Hooks hooks;
        hooks.startLoop = [this] { ++alertLoops; };
        hooks.refresh = [] {};
        MessageNotifications::install(hooks);
    }
    // Whether an alert was raised since the last count began.
    bool alerted() {
        MainThread::drain();
        return alertLoops.load() > 0;
    }

    std::string cursor() { return db.metaValue(AutomationSync::kCursorKey).value_or("<none>"); }
    std::string status(const std::string& key) {
        return AutomationSync::status().mutate([&](json& s) { return s.contains(key) ? s[key].dump() : "<none>"; });
    }

    static constexpr double kNow = 1'700'000'000.0;
    TestGateway gateway;
    std::atomic<int> alertLoops{0};
};

}  // namespace tavik::test
