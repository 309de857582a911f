#pragma once
// Machines of one workspace against one mirror server: each machine is its
// own store in its own folder with its own device id and its own mirror; all
// of them reach the loopback server through the real gateway call.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_limits.h"
#include "core/platform/preferences.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/workspace_access.h"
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
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavik::test {

using namespace std::chrono_literals;
using nlohmann::json;

struct LoggedChange {
    std::int64_t seq = 0;
    std::string tbl, key, op, actor;
    std::optional<std::string> fields;
};

// A store migrated once per test process; each machine starts from a copy
// of its file, so the migrations are not run again for every machine.
inline const std::filesystem::path& migratedStore() {
    static TempDir dir;
    static const bool made = [] {
        TavikDB db(dir.path());
        db.setWriteEnabled([] { return true; });
        return db.open();
    }();
    if (!made) throw std::runtime_error("template store did not open");
    return dir.path();
}

class Machine {
public:
    struct Setup {
        std::string deviceId;
        std::chrono::milliseconds pushDelay = 150ms;
        bool markSwept = true;  // keep the daily sweep out of tests that are not about it
        const Clock* clock = nullptr;
        MirrorContext::Token token;
    };

    explicit Machine(Setup setup) {
        std::filesystem::copy_file(migratedStore() / "tavik.sqlite", dir_.path() / "tavik.sqlite");
        db_ = std::make_unique<TavikDB>(dir_.path());
        db_->setWriteEnabled([this] { return writable_.load(); });
        if (!db_->open()) throw std::runtime_error("store did not open");
        OSMirror::Options options;
        options.deviceId = setup.deviceId;
        options.pushDelay = setup.pushDelay;
        options.clock = setup.clock;
        options.token = setup.token;
        mirror_ = std::make_unique<OSMirror>(*db_, options);
        db_->setOnCommitted([m = mirror_.get()](const std::string& t, const std::string& a) { m->onCommitted(t, a); });
        if (setup.markSwept) {
            const double now = (setup.clock ? *setup.clock : Clock::system()).now();
            db_->setMetaValue("os.mirror.swept", std::to_string(now));
            db_->setMetaValue("os.mirror.sweptAt", std::to_string(now));
        }
    }
    ~Machine() {
        db_->setOnCommitted([](const std::string&, const std::string&) {});
        mirror_.reset();
        db_.reset();
    }

    TavikDB& db() { return *db_; }
    OSMirror& mirror() { return *mirror_; }
    void setWritable(bool on) { writable_ = on; }

    bool sql(const std::string& text) {
        return db_->writeLocal([&](sqlite3* h) {
            char* err = nullptr;
            bool ok = sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << (err ? err : "?") << " in " << text;
            sqlite3_free(err);
            return ok;
        });
    }
    // A change-logged write made by the user on this machine.
    bool logged(const std::string& table, const std::string& key, const std::string& op, const std::string& text) {
        return db_->apply(table, key, op, "native", [&](sqlite3* h) {
            char* err = nullptr;
            bool ok = sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << (err ? err : "?") << " in " << text;
            sqlite3_free(err);
            return ok;
        });
    }
    bool addPerson(const std::string& id, const std::string& name) {
        return logged("people", "person/" + id, "insert",
                      "INSERT INTO people(id, display_name, updated_at) VALUES('" + id + "','" + name + "',1)");
    }
    bool setPerson(const std::string& id, const std::string& column, const std::string& value) {
        return logged("people", "person/" + id, "update",
                      "UPDATE people SET " + column + "='" + value + "' WHERE id='" + id + "'");
    }
    std::optional<std::string> person(const std::string& id, const std::string& column = "display_name") {
        std::optional<std::string> out;
        db_->read([&](sqlite3* h) {
            Statement st(h, "SELECT " + column + " FROM people WHERE id = ?");
            st.bind(1, id);
            if (st.step() == SQLITE_ROW) out = st.optText(0);
        });
        return out;
    }
    std::vector<LoggedChange> changes() {
        std::vector<LoggedChange> out;
        db_->read([&](sqlite3* h) {
            Statement st(h, "SELECT seq, tbl, key, op, actor, fields FROM changes ORDER BY seq");
            while (st.step() == SQLITE_ROW)
                out.push_back({st.int64(0), st.text(1), st.text(2), st.text(3), st.text(4), st.optText(5)});
        });
        return out;
    }
    std::int64_t maxSeq() {
        std::int64_t out = 0;
        db_->read([&](sqlite3* h) {
            Statement st(h, "SELECT COALESCE(MAX(seq),0) FROM changes");
            if (st.step() == SQLITE_ROW) out = st.int64(0);
        });
        return out;
    }
    std::string meta(const std::string& key) { return db_->metaValue(key).value_or(""); }

private:
    TempDir dir_;
    std::atomic<bool> writable_{true};
    std::unique_ptr<TavikDB> db_;
    std::unique_ptr<OSMirror> mirror_;
};

class MirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        WorkspaceAccess::resetForTesting();
        GatewayLimits limits;
        limits.call = 3s;
        GatewayLimits::set(limits);
        server_ = std::make_unique<MirrorServer>();
        Preferences::standard().set("tavik.gateway.url", server_->baseUrl());
        signIn("tok-1");
    }
    void TearDown() override {
        machines_.clear();
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        server_.reset();
        MainThread::drain();
        home_.reset();
    }

    void signIn(const std::string& token) {
        AccountCredential c;
        c.token = token;
        c.email = "coach@example.com";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    Machine& machine(Machine::Setup setup) {
        machines_.push_back(std::make_unique<Machine>(std::move(setup)));
        return *machines_.back();
    }
    // A machine that has pulled once already: it holds the server's position
    // and the current access snapshot, so later pulls count only rows.
    Machine& pulledMachine(Machine::Setup setup) {
        auto& m = machine(std::move(setup));
        m.mirror().pullLive();
        m.mirror().pullLive();
        return m;
    }

    MirrorServer& server() { return *server_; }
    TestGateway& gw() { return server_->gateway(); }
    // The time machines given `.clock = &clock()` live in: their push delays
    // pass when the test moves it (then `OSMirror::settle` waits for the
    // passes that became due), never while it sleeps. It outlives them.
    ManualClock& clock() { return clock_; }

    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        return test::eventually(done, timeout);
    }

private:
    ManualClock clock_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<MirrorServer> server_;
    std::vector<std::unique_ptr<Machine>> machines_;
};

}  // namespace tavik::test
