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

    // The composer's two leads: Ann ("p1", thread "t1", igsid 1784100) and Bo
    // ("p2", thread "t2", with an igsid only when one is given).
    void seedComposerLeads(std::optional<std::string> boIgsid) {
        exec("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1), ('p2','Bo',1)");
        exec(
            "INSERT INTO threads(id, person_id, channel, unread, last_message_at, updated_at) VALUES"
            "('t1','p1','instagram',0,5,1), ('t2','p2','instagram',0,5,1)");
        exec(
            "INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES"
            "('i1','p1','igsid','1784100',0.9,'webhook',1)");
        if (boIgsid)
            exec(
                "INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES"
                "('i2','p2','igsid','" +
                *boIgsid + "',0.9,'webhook',1)");
    }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TavikDB> db_;
    std::atomic<bool> writable_{true};
    ManualClock clock_{1'700'000'000.0};
};

}  // namespace tavik::test
