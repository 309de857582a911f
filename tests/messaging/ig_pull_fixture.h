#pragma once
// A workspace store in a fresh folder, the loopback mirror server playing the
// gateway (its "/ig/pull" answers scripted replies), a signed-in account, a
// manual clock, and an `IGPull` over all of them with readers that record
// what they were handed.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/health/health_log.h"
#include "core/messaging/ig_pull.h"
#include "core/platform/preferences.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"
#include "support/mirror_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

using namespace std::chrono_literals;
using nlohmann::json;

// What the fake readers were handed.
struct ReaderCall {
    std::string reader;
    std::string senderId;
    json payload;
};

class IGPullTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        HealthLog::shared().resetForTesting();
        GatewayLimits limits;
        limits.call = 5s;
        GatewayLimits::set(limits);
        server_ = std::make_unique<MirrorServer>();
        Preferences::standard().set(GatewayAddress::kPreferenceKey, server_->baseUrl());
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, server_->baseUrl());
        signIn("tok-1");
        server_->gateway().on("GET", "/ig/pull", [this](const GatewayRequest& r) { return answer(r); });
        db_ = std::make_unique<TavikDB>(home_->path() / "store");
        db_->setWriteEnabled([this] { return writable_.load(); });
        ASSERT_TRUE(db_->open());
        OSMirror::Options mo;
        mo.deviceId = "mac-1";
        mirror_ = std::make_unique<OSMirror>(*db_, mo);
    }
    void TearDown() override {
        pull_.reset();
        mirror_.reset();
        db_.reset();
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        server_.reset();
        MainThread::drain();
        home_.reset();
    }

    // The loop under test; `configure` may change its options first.
    IGPull& makePull(const std::function<void(IGPull::Options&)>& configure = {}) {
        IGPull::Options o;
        o.db = db_.get();
        o.mirror = mirror_.get();
        o.clock = &clock_;
        o.readers = fakeReaders();
        o.companions.automationTick = [this] { ++automationTicks_; };
        o.companions.paymentsTick = [] {};
        o.companions.aiTick = [](std::stop_token) {};
        o.companions.seesEverything = [] { return true; };
        if (configure) configure(o);
        pull_ = std::make_unique<IGPull>(std::move(o));
        return *pull_;
    }

    IGReaders fakeReaders() {
        IGReaders r;
        r.inbound = [this](const std::string& sender, bool, const json& payload, const std::optional<std::string>&) {
            record("inbound", sender, payload);
            return std::optional<std::string>("inbound read");
        };
        r.postback = [this](const std::string& sender, const json& payload) {
            record("postback", sender, payload);
            return std::optional<std::string>();
        };
        r.comment = [this](const std::string&, const std::string& sender, const json& payload) {
            record("comment", sender, payload);
            return std::optional<std::string>("comment read");
        };
        r.receipts = [this](const std::string&, const std::string& sender, const json& payload) {
            record("receipts", sender, payload);
            return 0;
        };
        r.reactions = [this](const json& payload) {
            record("reactions", "", payload);
            return 0;
        };
        r.edits = [this](const std::string& mid) {
            record("edits", mid, json::object());
            return 1;
        };
        return r;
    }

    void record(const std::string& reader, const std::string& sender, const json& payload) {
        std::lock_guard lock(mutex_);
        calls_.push_back({reader, sender, payload});
    }
    std::vector<ReaderCall> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Replies "/ig/pull" gives, in order; once they run out, an empty page at
    // the request's own position.
    void reply(json body) {
        std::lock_guard lock(mutex_);
        replies_.push_back(Reply::json(body));
    }
    void replyRaw(Reply r) {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(r));
    }
    Reply answer(const GatewayRequest& r) {
        std::lock_guard lock(mutex_);
        if (onPull_) onPull_(r);
        if (replies_.empty()) {
            const auto since = r.target.substr(r.target.find("since=") + 6);
            return Reply::json({{"events", json::array()}, {"cursor", std::stoll(since)}});
        }
        auto next = replies_.front();
        replies_.pop_front();
        return next;
    }
    std::vector<GatewayRequest> pulls() { return server_->gateway().requests("/ig/pull"); }

    static json event(std::int64_t id, const std::string& field, json payload = json::object()) {
        return {{"id", id},         {"field", field},     {"igId", "ig-" + std::to_string(id)},
                {"senderId", "s1"}, {"payload", payload}, {"receivedAt", 1700000000.5}};
    }
    static json page(const json& events, std::optional<std::int64_t> cursor) {
        json body = {{"events", events}};
        if (cursor) body["cursor"] = *cursor;
        return body;
    }

    void signIn(const std::string& token) {
        AccountCredential c;
        c.token = token;
        c.email = "coach@example.com";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    // Runs SQL straight on the store (setting up rows a test starts from).
    void sql(const std::string& text) {
        ASSERT_TRUE(db_->writeLocal([&](sqlite3* h) {
            char* err = nullptr;
            const bool ok = sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << (err ? err : "?") << " in " << text;
            sqlite3_free(err);
            return ok;
        }));
    }
    // The first column of every row the query gives, as text ("NULL" for null).
    std::vector<std::string> column(const std::string& query) {
        std::vector<std::string> out;
        db_->read([&](sqlite3* h) {
            Statement st(h, query);
            while (st && st.step() == SQLITE_ROW) out.push_back(st.isNull(0) ? "NULL" : st.text(0));
        });
        return out;
    }
    std::string one(const std::string& query) {
        auto all = column(query);
        return all.empty() ? "<none>" : all.front();
    }

    TavikDB& db() { return *db_; }
    OSMirror& mirror() { return *mirror_; }
    MirrorServer& server() { return *server_; }
    ManualClock& clock() { return clock_; }
    TempHome& home() { return *home_; }
    void setWritable(bool on) { writable_ = on; }

    std::atomic<int> automationTicks_{0};
    std::function<void(const GatewayRequest&)> onPull_;

private:
    ManualClock clock_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<MirrorServer> server_;
    std::unique_ptr<TavikDB> db_;
    std::unique_ptr<OSMirror> mirror_;
    std::unique_ptr<IGPull> pull_;
    std::atomic<bool> writable_{true};
    std::mutex mutex_;
    std::vector<ReaderCall> calls_;
    std::deque<Reply> replies_;
};

}  // namespace tavik::test
