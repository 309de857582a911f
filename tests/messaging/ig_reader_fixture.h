#pragma once
// A workspace database in a temporary home, a manual clock, the inbound
// reader over them with hooks that record what was asked of later
// subsystems, and helpers that write Instagram webhook payloads.
#include "core/messaging/ig_hooks.h"
#include "core/messaging/ig_inbound.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

using nlohmann::json;

class IGReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        db_ = std::make_unique<TavikDB>(home_->path() / "db");
        db_->setWriteEnabled([this] { return writable_.load(); });
        ASSERT_TRUE(db_->open());
        inbound_ = std::make_unique<IGInbound>(*db_, clock_, [this] { return hooks_; });
        inbound_->setWorkspace(home_->path() / "workspace");
    }
    void TearDown() override {
        inbound_.reset();
        db_.reset();
        home_.reset();
    }

    static json message(const std::string& igsid, const std::string& mid, const std::string& text, double ms) {
        return {{"sender", {{"id", igsid}}},
                {"recipient", {{"id", "biz"}}},
                {"timestamp", ms},
                {"message", {{"mid", mid}, {"text", text}}}};
    }
    static json echoOf(const std::string& to, const std::string& mid, const std::string& text, double ms) {
        json e = message("biz", mid, text, ms);
        e["recipient"]["id"] = to;
        e["message"]["is_echo"] = true;
        return e;
    }

    // One column of the first row, as text; nothing when there is no row or it is NULL.
    std::optional<std::string> value(const std::string& sql, const std::string& arg = "") {
        std::optional<std::string> out;
        db_->read([&](sqlite3* h) {
            Statement st(h, sql);
            if (!arg.empty() || sql.find('?') != std::string::npos) st.bind(1, arg);
            if (st.step() == SQLITE_ROW) out = st.optText(0);
        });
        return out;
    }
    double number(const std::string& sql, const std::string& arg = "") {
        double out = -1;
        db_->read([&](sqlite3* h) {
            Statement st(h, sql);
            if (sql.find('?') != std::string::npos) st.bind(1, arg);
            if (st.step() == SQLITE_ROW) out = st.real(0);
        });
        return out;
    }
    // Every row of the tables the readers write, column by column.
    std::string snapshot() {
        std::string out;
        db_->read([&](sqlite3* h) {
            for (const char* table : {"people", "identities", "threads", "messages", "events"}) {
                Statement st(h, std::string("SELECT * FROM ") + table + " ORDER BY id");
                while (st.step() == SQLITE_ROW) {
                    out += table;
                    for (int c = 0; c < sqlite3_column_count(st.get()); ++c) out += "|" + st.optText(c).value_or("∅");
                    out += "\n";
                }
            }
        });
        return out;
    }
    void exec(const std::string& sql) {
        ASSERT_TRUE(db_->writeLocal(
            [&](sqlite3* h) { return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }));
    }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TavikDB> db_;
    std::atomic<bool> writable_{true};
    ManualClock clock_{1'700'000'000.0};
    IGHooks hooks_;
    std::unique_ptr<IGInbound> inbound_;
};

}  // namespace tavik::test
