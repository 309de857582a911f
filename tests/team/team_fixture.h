#pragma once
// A machine with a real workspace database in a temporary home, the roster
// store and the team on the server bound to it, a manual clock, and the
// loopback gateway as the team's server.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/platform/preferences.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/workspace_access.h"
#include "core/team/image_decoding.h"
#include "core/team/team_seats.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

using nlohmann::json;

struct LogRow {
    std::string tbl, key, op, actor;
};

class TeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        gateway_ = std::make_unique<TestGateway>();
        WorkspaceAccess::resetForTesting();
        GatewayLimits limits;
        limits.call = std::chrono::seconds(5);
        GatewayLimits::set(limits);
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gateway_->baseUrl());
        db_ = std::make_unique<TavikDB>(home_->path() / "db");
        db_->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db_->open());
        clock_.set(1'700'000'000.5);
        store_ = std::make_unique<TeamStore>(*db_, clock_);
        seats_ = std::make_unique<TeamSeats>(*store_, home_->path() / "workspace");
        store_->useSeats(*seats_);
        signOut();
    }
    void TearDown() override {
        seats_.reset();
        store_.reset();
        MainThread::drain();
        AccountCredential::installSource(nullptr);
        AccountCredential::installUnreadableCheck(nullptr);
        TeamStore::installReplyCheck(nullptr);
        ImageDecoding::install(nullptr);
        WorkspaceAccess::resetForTesting();
        GatewayLimits::set(GatewayLimits{});
        db_.reset();
        gateway_.reset();
        home_.reset();
    }

    static AccountCredential credential(const std::string& email, std::optional<std::string> team = std::nullopt,
                                        std::optional<std::string> role = std::nullopt,
                                        std::optional<std::string> seat = std::nullopt, bool owner = false,
                                        const std::string& name = "") {
        AccountCredential c;
        c.token = "tok-1";
        c.email = email;
        c.team = std::move(team);
        c.role = std::move(role);
        c.seat = std::move(seat);
        c.owner = owner;
        c.name = name;
        return c;
    }
    void signIn(const AccountCredential& c) {
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }
    void signInOwner() {
        signIn(credential("boss@example.com", std::nullopt, std::nullopt, std::nullopt, true, "Boss"));
    }
    void signOut() { AccountCredential::installSource(nullptr); }

    // A row written straight into the table, as the mirror would bring it.
    void addMember(const std::string& id, const std::string& name, const std::string& email, const std::string& role,
                   bool active = true) {
        ASSERT_TRUE(db_->writeLocal([&](sqlite3* h) {
            Statement st(h, "INSERT INTO team(id, name, email, role, active, updated_at) VALUES(?, ?, ?, ?, ?, 1)");
            st.bind(1, id).bind(2, name).bind(3, email).bind(4, role).bind(5, active ? 1 : 0);
            return st.run();
        }));
    }
    void addPerson(const std::string& id) {
        ASSERT_TRUE(db_->writeLocal([&](sqlite3* h) {
            Statement st(h, "INSERT INTO people(id, display_name, updated_at) VALUES(?, ?, 1)");
            st.bind(1, id).bind(2, "Lead " + id);
            return st.run();
        }));
    }
    std::optional<TeamMember> member(const std::string& id) {
        for (const auto& m : store_->members()) {
            if (m.id == id) return m;
        }
        return std::nullopt;
    }
    // One column of one row; nothing when the row is missing, "NULL" for NULL.
    std::optional<std::string> cell(const std::string& sql, const std::string& key) {
        std::optional<std::string> out;
        db_->read([&](sqlite3* h) {
            Statement st(h, sql);
            st.bind(1, key);
            if (st.step() == SQLITE_ROW) out = st.isNull(0) ? "NULL" : st.text(0);
        });
        return out;
    }
    int count(const std::string& sql) {
        int n = -1;
        db_->read([&](sqlite3* h) {
            Statement st(h, sql);
            if (st.step() == SQLITE_ROW) n = static_cast<int>(st.int64(0));
        });
        return n;
    }
    std::vector<LogRow> changes() {
        std::vector<LogRow> out;
        db_->read([&](sqlite3* h) {
            Statement st(h, "SELECT tbl, key, op, actor FROM changes ORDER BY seq");
            while (st.step() == SQLITE_ROW) out.push_back({st.text(0), st.text(1), st.text(2), st.text(3)});
        });
        return out;
    }
    // Runs main-thread work until `done` holds.
    static bool settle(const std::function<bool()>& done) {
        return eventually(
            [&] {
                MainThread::drain();
                return done();
            },
            std::chrono::seconds(10));
    }

    TestGateway& gw() { return *gateway_; }
    TavikDB& db() { return *db_; }
    TeamStore& store() { return *store_; }
    TeamSeats& seats() { return *seats_; }
    ManualClock& clock() { return clock_; }
    TempHome& home() { return *home_; }

private:
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TestGateway> gateway_;
    std::unique_ptr<TavikDB> db_;
    ManualClock clock_;
    std::unique_ptr<TeamStore> store_;
    std::unique_ptr<TeamSeats> seats_;
};

}  // namespace tavik::test
