// The drain and the loop around it: readers by field, the marks, batches of
// 500, and the loop's rests and companion ticks on a manual clock.
#include "ig_pull_fixture.h"

#include "core/gateway/tavik_sync.h"
#include "core/messaging/ig_reader_notes.h"

#include <thread>

namespace tavik::test {
namespace {

using IGDrainTest = IGPullTest;
using IGLoopTest = IGPullTest;

TEST_F(IGDrainTest, EachFieldGoesToItsReaderAndIsMarkedWithItsRemark) {
    auto& pull = makePull();
    struct Case {
        std::string field;
        json payload;
        std::string by;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"messages", {{"message", {{"mid", "m1"}}}}, "inbound", "inbound read"},
        {"messaging_postbacks", json::object(), "postback", "NULL"},
        {"live_comments", json::object(), "comment", "comment read"},
        {"messaging_seen", json::object(), "receipts", "nothing matched this receipt"},
        {"message_reactions", json::object(), "reaction", "no message on this Mac for that reaction"},
        {"message_edits", {{"message_edit", {{"mid", "m1"}, {"num_edit", 0}}}}, "edits", "num_edit 0, not an edit"},
        {"message_edits",
         {{"message_edit", {{"mid", "m1"}, {"num_edit", 2}}}},
         "edits",
         "a real edit — message marked as edited"},
        {"unknown", json::object(), "none", "no reader for unknown"},
        {"Messages", json::object(), "none", "no reader for Messages"},  // fields are matched exactly
    };
    json events = json::array();
    for (std::size_t i = 0; i < cases.size(); ++i) events.push_back(event(i + 1, cases[i].field, cases[i].payload));
    reply(page(events, 100));
    ASSERT_EQ(pull.pull(25), static_cast<int>(cases.size()));

    EXPECT_EQ(pull.drain(), static_cast<int>(cases.size()));
    const auto marks = column("SELECT applied_by || '|' || IFNULL(note, 'NULL') FROM ig_events ORDER BY id");
    ASSERT_EQ(marks.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(marks[i], cases[i].by + "|" + cases[i].note) << i;
    EXPECT_EQ(one("SELECT COUNT(*) FROM ig_events WHERE applied_at = 1700000000.0"), std::to_string(cases.size()));
    // Marks are change-logged; the edit with no count never reached its reader.
    EXPECT_EQ(one("SELECT COUNT(*) FROM changes WHERE tbl = 'ig_events' AND op = 'update'"),
              std::to_string(cases.size()));
    int edits = 0;
    for (const auto& c : calls()) edits += c.reader == "edits";
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(pull.drain(), 0);  // applied is final
}

TEST_F(IGDrainTest, APayloadThatIsNotJsonReachesItsReaderAsAnEmptyObject) {
    auto& pull = makePull();
    sql("INSERT INTO ig_events (id, ig_id, field, external_id, received_at, payload) VALUES "
        "(1,'','messages','',0,'not json{'), (2,'','messages','',0,'[1,2]'), (3,'','messages','',0,"
        "X'C328')");
    EXPECT_EQ(pull.drain(), 3);
    const auto seen = calls();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& c : seen) EXPECT_EQ(c.payload, json::object());
}

TEST_F(IGDrainTest, WithWritesDisabledTheReadersRunButNothingIsMarked) {
    auto& pull = makePull();
    reply(page({event(1, "messages"), event(2, "unknown")}, 2));
    ASSERT_EQ(pull.pull(25), 2);
    setWritable(false);
    EXPECT_EQ(pull.drain(), 0);
    EXPECT_EQ(calls().size(), 1u);
    setWritable(true);
    EXPECT_EQ(column("SELECT id FROM ig_events WHERE applied_at IS NULL ORDER BY id"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(pull.drain(), 2);
}

TEST_F(IGDrainTest, FiveHundredAndOnePendingRowsTakeTwoDrains) {
    auto& pull = makePull();
    for (int first = 1; first <= 501; first += 200) {
        json events = json::array();
        for (int id = first; id < first + 200 && id <= 501; ++id) events.push_back(event(id, "unknown"));
        reply(page(events, first + static_cast<int>(events.size()) - 1));
        ASSERT_TRUE(pull.pull(25).has_value());
    }
    ASSERT_EQ(db().count("ig_events"), 501);
    EXPECT_EQ(pull.drain(), 500);
    EXPECT_EQ(column("SELECT id FROM ig_events WHERE applied_at IS NULL"), std::vector<std::string>{"501"});
    EXPECT_EQ(pull.drain(), 1);
    EXPECT_EQ(pull.drain(), 0);
}

TEST_F(IGDrainTest, AReaderThatThrowsLeavesItsEventPendingAndTheBatchGoesOn) {
    auto& pull = makePull([](IGPull::Options& o) {
        o.readers->comment = [](const std::string&, const std::string&, const json&) -> std::optional<std::string> {
            throw std::runtime_error("store refused the comment");
        };
    });
    reply(page({event(1, "comments"), event(2, "unknown")}, 2));
    ASSERT_EQ(pull.pull(25), 2);
    EXPECT_EQ(pull.drain(), 1);
    EXPECT_EQ(column("SELECT id FROM ig_events WHERE applied_at IS NULL"), std::vector<std::string>{"1"});
    EXPECT_NE(HealthLog::shared().entries().back().message.find("store refused the comment"), std::string::npos);
}

TEST_F(IGDrainTest, AMessageItsReaderCouldNotStoreStaysPendingWithTheReasonUntilItIsStored) {
    int calls = 0;
    auto& pull = makePull([&](IGPull::Options& o) {
        o.readers->inbound = [&](const std::string&, bool, const json&, const std::optional<std::string>&) {
            return ++calls == 1
                       ? std::optional<std::string>(IGReaderNotes::keepPending("the store refused the message"))
                       : std::optional<std::string>();
        };
    });
    reply(page(json::array({event(1, "messages")}), 1));
    ASSERT_EQ(pull.pull(25), 1);
    EXPECT_EQ(pull.drain(), 0);
    EXPECT_EQ(column("SELECT note FROM ig_events WHERE applied_at IS NULL"),
              std::vector<std::string>{IGReaderNotes::keepPending("the store refused the message")});
    EXPECT_EQ(pull.drain(), 1);
    EXPECT_EQ(column("SELECT applied_by || '|' || IFNULL(note, '-') FROM ig_events"),
              std::vector<std::string>{"inbound|-"});
}

TEST_F(IGDrainTest, PulledMessagesBecomePeopleThreadsAndMessagesAndAReplayChangesNothing) {
    auto& pull = makePull([this](IGPull::Options& o) { o.readers = IGReaders::over(db(), clock()); });
    auto inbound = [](std::int64_t id, const std::string& igsid, const std::string& mid, double ms) {
        return event(id, "messages",
                     {{"sender", {{"id", igsid}}},
                      {"recipient", {{"id", "biz"}}},
                      {"timestamp", ms},
                      {"message", {{"mid", mid}, {"text", "hello " + mid}}}});
    };
    reply(page(json::array({inbound(1, "abc", "mid-1", 1700000000000.0), inbound(2, "abc", "mid-2", 1700000060000.0),
                            inbound(3, "xyz", "mid-3", 1700000030000.0)}),
               3));
    ASSERT_EQ(pull.pull(25), 3);
    EXPECT_EQ(pull.drain(), 3);
    EXPECT_EQ(column("SELECT person_id || '|' || unread || '|' || CAST(window_expires_at AS INTEGER) FROM threads "
                     "WHERE id = 't_ig_3772q3'"),
              std::vector<std::string>{"ig_3772q3|2|" + std::to_string(1700000060 + 86400)});
    const auto snapshot = [&] {
        std::vector<std::string> rows;
        for (const char* table : {"people", "threads", "messages"}) {
            for (auto& r : column(std::string("SELECT json_array(*) FROM (SELECT * FROM ") + table + " ORDER BY id)"))
                rows.push_back(table + std::string(":") + r);
        }
        return rows;
    };
    const auto before = snapshot();
    ASSERT_EQ(db().count("messages"), 3);

    // Every event again, by two drains at once.
    ASSERT_TRUE(db().writeLocal([](sqlite3* h) {
        return sqlite3_exec(h, "UPDATE ig_events SET applied_at = NULL", nullptr, nullptr, nullptr) == SQLITE_OK;
    }));
    std::thread other([&] { pull.drain(); });
    pull.drain();
    other.join();
    EXPECT_EQ(column("SELECT COUNT(*) FROM ig_events WHERE applied_at IS NULL"), std::vector<std::string>{"0"});
    EXPECT_EQ(snapshot(), before);
}

TEST_F(IGDrainTest, DrainsRunOneAtATime) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    auto& pull = makePull([&](IGPull::Options& o) {
        o.readers->inbound = [&](const std::string&, bool, const json&, const std::optional<std::string>&) {
            const int now = ++inside;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            std::this_thread::yield();
            --inside;
            return std::optional<std::string>();
        };
    });
    json events = json::array();
    for (int id = 1; id <= 150; ++id) events.push_back(event(id, "messages"));
    reply(page(events, 150));
    ASSERT_EQ(pull.pull(25), 150);
    std::atomic<int> marked{0};
    std::thread other([&] { marked += pull.drain(); });
    marked += pull.drain();
    other.join();
    EXPECT_EQ(marked.load(), 150);  // every row once
    EXPECT_EQ(most.load(), 1);
}

// ---- the loop

TEST_F(IGLoopTest, NewEventsAreDrainedAtOnceAndQuietAnswersRest) {
    TavikSync::noteActivity(0);
    auto& pull = makePull();
    reply(page(json::array({event(1, "messages")}), 1));
    pull.start();
    pull.start();  // once only
    // The pass that stored a row drains it and asks again at once; the next,
    // quiet answer rests 3 s on the clock.
    ASSERT_TRUE(eventually([&] { return pull.passes() >= 2; }, 30s));
    EXPECT_EQ(one("SELECT applied_by FROM ig_events WHERE id = 1"), "inbound");
    EXPECT_EQ(TavikSync::lastActivityAt(), clock().now());
    ASSERT_TRUE(eventually([&] { return pulls().size() >= 2; }, 20s));
    EXPECT_EQ(pulls().size(), 2u);
    clock().advance(2.9);
    EXPECT_FALSE(eventually([&] { return pulls().size() > 2; }, 200ms));
    clock().advance(0.1);
    EXPECT_TRUE(eventually([&] { return pulls().size() == 3; }, 20s));
}

TEST_F(IGLoopTest, AFailedOrHostilePullRestsFiveSecondsAndTheLoopGoesOn) {
    auto& pull = makePull();
    replyRaw(Reply::text("\x01\xff not json", 200));
    reply(page(json::array({event(1, "messages")}), 1));
    pull.start();
    ASSERT_TRUE(eventually([&] { return pull.passes() >= 1; }, 30s));
    clock().advance(4.9);
    EXPECT_FALSE(eventually([&] { return pulls().size() > 1; }, 200ms));
    clock().advance(0.1);
    ASSERT_TRUE(eventually([&] { return db().count("ig_events") == 1; }, 20s));
}

// Not connected: every pass reads the status, pulls nothing and rests 30 s.
// Connected: the status is read again only after 900 s.
TEST_F(IGLoopTest, TheLoopReadsTheConnectionStatusAndPullsOnlyWhileConnected) {
    std::atomic<bool> connected{false};
    std::atomic<bool> cached{false};
    std::atomic<int> reads{0};
    auto& pull = makePull([&](IGPull::Options& o) {
        o.connected = [&] { return cached.load(); };
        o.refreshStatus = [&](std::stop_token) {
            ++reads;
            cached = connected.load();
            return cached.load();
        };
    });
    reply(page(json::array({event(1, "messages")}), 1));
    pull.start();
    ASSERT_TRUE(eventually([&] { return pull.passes() >= 1; }, 30s));
    EXPECT_EQ(reads.load(), 1);
    EXPECT_TRUE(pulls().empty());
    connected = true;
    clock().advance(29.9);
    EXPECT_FALSE(eventually([&] { return reads.load() > 1; }, 200ms));
    clock().advance(0.1);
    ASSERT_TRUE(eventually([&] { return db().count("ig_events") == 1; }, 20s));
    EXPECT_EQ(reads.load(), 2);
    // Quiet answers rest 3 s; the cached status serves until 900 s have passed.
    for (int i = 0; i < 10; ++i) {
        const int before = pull.passes();
        clock().advance(3);
        ASSERT_TRUE(eventually([&] { return pull.passes() > before; }, 20s));
    }
    EXPECT_EQ(reads.load(), 2);
    const int before = pull.passes();
    clock().advance(900);
    ASSERT_TRUE(eventually([&] { return pull.passes() > before; }, 20s));
    EXPECT_EQ(reads.load(), 3);
}

TEST_F(IGLoopTest, CompanionTicksComeEveryThirtySecondsWhileBusyAndEveryThreeMinutesOtherwise) {
    std::vector<double> ticksAt;
    std::mutex m;
    auto& pull = makePull([&](IGPull::Options& o) {
        o.companions.automationTick = [&] {
            std::lock_guard lock(m);
            ticksAt.push_back(clock().now());
        };
    });
    auto ticks = [&] {
        std::lock_guard lock(m);
        return ticksAt;
    };
    const double t0 = clock().now();
    TavikSync::noteActivity(t0);  // busy
    pull.start();
    ASSERT_TRUE(eventually([&] { return pull.ticks() == 1; }, 30s));
    // Quiet answers: a pass every 3 s of the clock.
    auto stepTo = [&](double seconds) {
        while (clock().now() < t0 + seconds - 1e-6) {
            const int before = pull.passes();
            clock().advance(3);
            ASSERT_TRUE(eventually([&] { return pull.passes() > before; }, 20s));
        }
    };
    stepTo(27);
    EXPECT_EQ(ticks().size(), 1u);
    stepTo(30);
    ASSERT_TRUE(eventually([&] { return pull.ticks() == 2; }, 20s));
    // Ten minutes without activity: ticks slow to every 180 s.
    TavikSync::noteActivity(t0 - 600);
    stepTo(30 + 177);
    EXPECT_EQ(pull.ticks(), 2);
    stepTo(30 + 180);
    ASSERT_TRUE(eventually([&] { return pull.ticks() == 3; }, 20s));
    EXPECT_EQ(ticks(), (std::vector<double>{t0, t0 + 30, t0 + 210}));
    EXPECT_FALSE(pull.tickRunning());
}

TEST_F(IGLoopTest, TheTickPullsTheMirrorUnlessAPullJustSaidWhetherItIsBehind) {
    TavikSync::noteActivity(clock().now());
    auto& pull = makePull();
    mirror().pullLive();  // the mirror holds a position
    ASSERT_TRUE(mirror().pullCursor());
    server().gateway().clearLog();
    reply({{"events", json::array()}, {"cursor", 0}, {"osNewer", false}});
    pull.start();
    ASSERT_TRUE(eventually([&] { return pull.ticks() == 1; }, 30s));
    EXPECT_TRUE(server().gateway().requests("/os/pull").empty());
    // Past 120 s nobody has said: the tick at 150 s pulls on its own.
    for (int i = 0; i < 51; ++i) {
        const int before = pull.passes();
        clock().advance(3);
        ASSERT_TRUE(eventually([&] { return pull.passes() > before; }, 20s));
    }
    ASSERT_TRUE(eventually([&] { return pull.ticks() >= 6; }, 20s));
    EXPECT_EQ(server().gateway().requests("/os/pull").size(), 1u);
}

}  // namespace
}  // namespace tavik::test
