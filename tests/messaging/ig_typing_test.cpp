#include "core/messaging/ig_typing.h"
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/ig_send.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavik::test {
namespace {

class IGTypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        db_ = std::make_unique<TavikDB>(home_->path() / "db");
        db_->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db_->open());
        ASSERT_TRUE(db_->writeLocal([](sqlite3* h) {
            return sqlite3_exec(h,
                                "INSERT INTO identities (id, person_id, kind, value, confidence, source, updated_at) "
                                "VALUES ('i1', 'ig_ana', 'igsid', '1784001', 1.0, 'webhook', 0)",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
        }));
        gateway_.on("/ig/typing", [this](const GatewayRequest& r) {
            std::lock_guard lock(mutex_);
            sent_.push_back({clock_.now(), r.json.value("action", "") + ">" + r.json.value("to", "")});
            return Reply::json({{"ok", true}});
        });
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway_.baseUrl());
        AccountCredential::installSource([] {
            AccountCredential c;
            c.token = "tok-typing";
            return std::optional<AccountCredential>(c);
        });
        make(true);
    }
    void TearDown() override {
        typing_.reset();
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        db_.reset();
        home_.reset();
    }
    void make(bool isConnected) {
        typing_.reset();
        connected_ = isConnected;
        IGTyping::Options o;
        o.clock = &clock_;
        o.connected = [this] { return connected_.load(); };
        o.recipient = [this](const std::string& person) {
            ++lookups_;
            return IGSend::recipient(*db_, person);
        };
        typing_ = std::make_unique<IGTyping>(std::move(o));
    }
    std::vector<std::pair<double, std::string>> sent() {
        typing_->settle();
        std::lock_guard lock(mutex_);
        return sent_;
    }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TavikDB> db_;
    ManualClock clock_{1'000.0};
    TestGateway gateway_;
    std::atomic<bool> connected_{true};
    std::atomic<int> lookups_{0};
    std::mutex mutex_;
    std::vector<std::pair<double, std::string>> sent_;
    std::unique_ptr<IGTyping> typing_;
};

TEST_F(IGTypingTest, TwentySecondsOfTypingSendsAtZeroEightAndSixteen) {
    for (int second = 0; second <= 20; ++second) {
        typing_->typing("t_ig_ana", "ig_ana");
        typing_->settle();
        clock_.advance(1);
    }
    typing_->stopped("t_ig_ana", "ig_ana");
    typing_->stopped("t_ig_ana", "ig_ana");  // still blank: nothing more
    const auto got = sent();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(1'000.0, std::string("typing_on>1784001")));
    EXPECT_EQ(got[1], std::make_pair(1'008.0, std::string("typing_on>1784001")));
    EXPECT_EQ(got[2], std::make_pair(1'016.0, std::string("typing_on>1784001")));
    EXPECT_EQ(got[3].second, "typing_off>1784001");
    EXPECT_EQ(lookups_.load(), 1);
    EXPECT_EQ(gateway_.requests("/ig/typing")[0].header("Authorization"), "Bearer tok-typing");
}

TEST_F(IGTypingTest, LeavingSaysOffOnlyAfterTypingToAKnownRecipient) {
    typing_->left("t_ig_ana");  // nothing typed
    EXPECT_TRUE(sent().empty());
    typing_->typing("t_ig_ana", "ig_ana");
    typing_->settle();
    typing_->left("t_ig_ana");
    typing_->left("t_ig_ana");
    const auto got = sent();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].second, "typing_off>1784001");
}

TEST_F(IGTypingTest, APersonWithoutAnIgsidCostsOneLookupThenSilence) {
    typing_->typing("t_ig_bo", "ig_bo");
    typing_->settle();
    for (int i = 0; i < 3; ++i) {
        clock_.advance(9);
        typing_->typing("t_ig_bo", "ig_bo");
        typing_->stopped("t_ig_bo", "ig_bo");
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(lookups_.load(), 1);
}

TEST_F(IGTypingTest, NotConnectedKeepsTheTimeButSendsNothing) {
    make(false);
    typing_->typing("t_ig_ana", "ig_ana");
    clock_.advance(3);
    typing_->typing("t_ig_ana", "ig_ana");
    typing_->stopped("t_ig_ana", "ig_ana");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(lookups_.load(), 0);
    // Once connected, the next draft goes out at once.
    connected_ = true;
    typing_->typing("t_ig_ana", "ig_ana");
    EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace tavik::test
