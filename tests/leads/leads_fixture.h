#pragma once
// A signed-in machine with its own workspace store (the built-in tags
// seeded), a manual clock and the loopback gateway, for the lead operations.
#include "core/leads/lead_env.h"
#include "core/leads/private_leads.h"
#include "core/messaging/intent_tags.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "support/store_probe.h"
#include "support/test_gateway_fixture.h"

#include <atomic>
#include <memory>

namespace tavik::test {

class LeadsTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        db_ = std::make_unique<TavikDB>(home().path() / "db");
        db_->setWriteEnabled([this] { return writable_.load(); });
        ASSERT_TRUE(db_->open());
        IntentTags::seedIfMissing(*db_, clock_);
        probe().exec("DELETE FROM changes");
        PrivateLeads::resetForTesting();
        Actor::resetForTesting();
        Actor::setMe("m1");
        // Every request answers, unless a test says otherwise.
        gw().on("/brain/erase", Reply::json({{"ok", true}}));
        gw().on("/brain/read/redact", Reply::json({{"ok", true}}));
    }
    void TearDown() override {
        PrivateLeads::settleErasures();
        PrivateLeads::installPresenter(nullptr);
        PrivateLeads::installNeighbours({});
        Actor::resetForTesting();
        db_.reset();
        GatewayTest::TearDown();
    }

    LeadEnv env() { return {*db_, clock_}; }
    StoreProbe probe() { return StoreProbe(*db_); }
    void exec(const std::string& sql) { probe().exec(sql); }
    int rows(const std::string& sql) { return probe().rows(sql); }
    std::optional<std::string> text(const std::string& sql) { return probe().text(sql); }

    void signInAs(const std::string& role) {
        AccountCredential c;
        c.token = "tok-123";
        c.email = "coach@example.com";
        if (role != "owner") {
            c.team = "team-1";
            c.role = role;
        }
        signIn(c);
    }
    // A lead with one conversation, flags as given.
    void lead(const std::string& id, const std::string& name, const std::string& handle, int isPrivate = 0,
              int archived = 0, const std::string& stage = "new_lead") {
        exec("INSERT INTO people(id, display_name, handle, stage, updated_at) VALUES('" + id + "','" + name + "','" +
             handle + "','" + stage +
             "',1);INSERT INTO threads(id, person_id, channel, private, archived, updated_at) "
             "VALUES('t_" +
             id + "','" + id + "','instagram'," + std::to_string(isPrivate) + "," + std::to_string(archived) + ",1)");
    }

    std::unique_ptr<TavikDB> db_;
    std::atomic<bool> writable_{true};
    ManualClock clock_{1'700'000'000.25};
};

}  // namespace tavik::test
