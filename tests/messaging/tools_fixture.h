#pragma once
// A workspace database in a temporary home with a manual clock and a write
// gate the test can close, for the conversation tools.
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "support/store_probe.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace tavik::test {

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        db_ = std::make_unique<TavikDB>(home_->path() / "db");
        db_->setWriteEnabled([this] { return writable_.load(); });
        ASSERT_TRUE(db_->open());
    }
    void TearDown() override {
        db_.reset();
        home_.reset();
    }

    void exec(const std::string& sql) { StoreProbe(*db_).exec(sql); }
    std::optional<std::string> text(const std::string& sql) { return StoreProbe(*db_).text(sql); }
    int rows(const std::string& sql) { return StoreProbe(*db_).rows(sql); }
    int changeRows(const std::string& table) { return StoreProbe(*db_).changeRows(table); }
    std::string dump(std::initializer_list<const char*> tables) { return StoreProbe(*db_).dump(tables); }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TavikDB> db_;
    std::atomic<bool> writable_{true};
    ManualClock clock_{1'700'000'000.0};
};

}  // namespace tavik::test
