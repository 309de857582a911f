// The first-run restore against the loopback mirror server, on a real store
// in a temporary folder, in virtual time.
#include "core/account/restore.h"
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_limits.h"
#include "core/health/health_log.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/mirror_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        GatewayLimits limits;
        limits.call = 3s;
        GatewayLimits::set(limits);
        Preferences::standard().set("tavik.gateway.url", server.baseUrl());
        AccountCredential c;
        c.token = "tok-1";
        c.email = "coach@example.com";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
        db.setWriteEnabled([] { return true; });
        ASSERT_TRUE(db.open());
        OSMirror::Options mo;
        mo.deviceId = "R";
        mo.clock = &clock;
        mirror = std::make_unique<OSMirror>(db, mo);
        options.db = &db;
        options.mirror = mirror.get();
        options.folder = folder.path();
        options.clock = &clock;
        options.relaunch = [this] { events.push_back("relaunch"); };
        options.pause = [this](std::chrono::milliseconds wait) {
            events.push_back("pause " + std::to_string(wait.count()));
        };
        HealthLog::shared().resetForTesting();
    }
    void TearDown() override {
        mirror.reset();
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        MainThread::drain();
    }

    bool sql(const std::string& text) {
        return db.writeLocal(
            [&](sqlite3* h) { return sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; });
    }
    Restore::Outcome run(bool relaunch) {
        return Restore::run(options, relaunch, [this](const std::string& text) { events.push_back(text); });
    }
    std::vector<std::string> restoreNotes() {
        std::vector<std::string> out;
        for (const auto& e : HealthLog::shared().entries()) {
            if (e.subsystem == "restore") out.push_back(e.message);
        }
        return out;
    }

    TempHome home;
    TempDir folder;
    ManualClock clock{1'700'000'000.0};
    MirrorServer server;
    TavikDB db{folder.path()};
    std::unique_ptr<OSMirror> mirror;
    Restore::Options options;
    std::vector<std::string> events;
};

TEST_F(RestoreTest, NeededOnlyForAnEmptyWorkspaceAndAQuietHour) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool needed;
    };
    const double now = clock.now();
    auto stamp = [this](std::string text) { return [this, text] { db.setMetaValue(Restore::kStampKey, text); }; };
    const std::vector<Case> cases{
        {"empty, never tried", [] {}, true},
        {"a person", [this] { sql("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)"); }, false},
        {"a thread",
         [this] { sql("INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','p1','instagram',1)"); },
         false},
        {"the boards file", [this] { std::ofstream(folder.path() / "canvases.json") << "[]"; }, false},
        {"tried 3,599.9 s ago", stamp(Restore::stampText(now - 3599.9)), false},
        {"tried 3,600 s ago", stamp(Restore::stampText(now - 3600)), true},
        {"a stamp in the future", stamp(Restore::stampText(now + 10)), false},
        {"an unparsable stamp", stamp("soon"), true},
        {"a stamp with a leading blank", stamp(" " + Restore::stampText(now)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM people; DELETE FROM threads; DELETE FROM meta WHERE key = 'restore.lastAt'");
        std::filesystem::remove(folder.path() / "canvases.json");
        c.arrange();
        EXPECT_EQ(Restore::needed(options), c.needed);
    }
}

TEST_F(RestoreTest, ARunThatBringsRowsBackReportsInOrderAndRestarts) {
    server.append(
        {.tbl = "people", .key = "person/p1", .row = {{"id", "p1"}, {"display_name", "Ann"}, {"updated_at", 1}}});
    auto outcome = run(true);
    EXPECT_EQ(outcome.status, "restored");
    EXPECT_EQ(outcome.rows, 1);
    EXPECT_TRUE(outcome.stores.empty());
    EXPECT_EQ(outcome.captures, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"Bringing your conversations over…",
                                                "Bringing your boards, clients and captures over…",
                                                "Everything is here. Opening…", "pause 800", "relaunch"}));
    EXPECT_EQ(db.metaValue(Restore::kStampKey), "1700000000.0");
    auto notes = restoreNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("not brought back yet"), std::string::npos);
    EXPECT_EQ(notes[1], "1 rows, 0 stores, 0 captures");
    EXPECT_FALSE(Restore::needed(options));
}

TEST_F(RestoreTest, NothingOnTheServerOrNoRestartWantedMeansNoRestart) {
    clock.advance(0.25);
    auto outcome = run(true);
    EXPECT_EQ(outcome.status, "restored");
    EXPECT_EQ(events.back(), "Nothing on the server yet for this account.");
    EXPECT_EQ(std::count(events.begin(), events.end(), "relaunch"), 0);
    EXPECT_EQ(db.metaValue(Restore::kStampKey), "1700000000.25");
    EXPECT_EQ(restoreNotes().back(), "0 rows, 0 stores, 0 captures");

    server.append(
        {.tbl = "people", .key = "person/p1", .row = {{"id", "p1"}, {"display_name", "Ann"}, {"updated_at", 1}}});
    events.clear();
    EXPECT_EQ(run(false).status, "restored");
    EXPECT_EQ(std::count(events.begin(), events.end(), "relaunch"), 0);
}

TEST_F(RestoreTest, ARefusingMirrorStillStampsAndStopsAtOnce) {
    server.gateway().on("/os/pull", Reply::json({{"error", "down"}}, 503));
    auto outcome = run(true);
    EXPECT_EQ(outcome.status, "failed: 503 down");
    EXPECT_EQ(events, (std::vector<std::string>{"Bringing your conversations over…", "failed: 503 down"}));
    EXPECT_EQ(db.metaValue(Restore::kStampKey), Restore::stampText(clock.now()));
    EXPECT_TRUE(restoreNotes().empty());
    EXPECT_FALSE(Restore::needed(options));
}

TEST(RestoreStamp, ShortestTextThatReadsBackWithAFraction) {
    EXPECT_EQ(Restore::stampText(1700000000.0), "1700000000.0");
    EXPECT_EQ(Restore::stampText(1700000000.125), "1700000000.125");
    EXPECT_EQ(Restore::stampText(1700000000.1), "1700000000.1");
}

}  // namespace
}  // namespace tavik::test
