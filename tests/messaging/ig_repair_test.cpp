// The launch's repair passes over the event log, the attachment repair above
// all: a message it takes out comes back with what it carried, and a process
// stopped anywhere in it loses no message.
#include "ig_pull_fixture.h"

#include "core/messaging/ig_held_messages.h"
#include "core/store/data_store.h"
#include "core/sync/mirror_tables.h"
#include "support/child_process.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

namespace tavik::test {
namespace {

constexpr const char* kStoreVariable = "TAVIK_IG_REPAIR_STORE";
constexpr const char* kStopVariable = "TAVIK_IG_REPAIR_STOP";

// What the inbound applier does with a message event, in short: records the
// message when its mid is new (kind and body from the attachment), then bumps
// the thread's unread count and moves its reply window.
std::optional<std::string> rerecord(TavikDB& db, const json& payload, const std::function<void()>& afterWrite) {
    const auto& message = payload.at("message");
    const auto mid = message.at("mid").get<std::string>();
    const auto id = IGHeldMessages::localIdFor(mid);
    const double at = payload.value("timestamp", 0.0) / 1000;
    bool inserted = false;
    db.apply("messages", id, "insert", "native", [&](sqlite3* h) {
        std::string kind = "text";
        std::optional<std::string> body;
        if (message.contains("attachments")) {
            kind = message["attachments"][0].value("type", "text");
            body = "Photo";
        }
        if (!DemoSeed::exec(h,
                            "INSERT OR IGNORE INTO messages (id, thread_id, external_id, direction, kind, body, "
                            "sent_at, updated_at) VALUES (?,?,?,?,?,?,?,?)",
                            {id, std::string("t1"), mid, std::string("in"), kind,
                             body ? DemoSeed::B(*body) : std::monostate{}, at, at}))
            return false;
        inserted = sqlite3_changes(h) > 0;
        return true;
    });
    if (!inserted) return "already recorded";
    if (afterWrite) afterWrite();
    db.apply("threads", "t1", "update", "native", [&](sqlite3* h) {
        return DemoSeed::exec(h, "UPDATE threads SET unread = unread + 1, window_expires_at = ? WHERE id = 't1'",
                              {at + 86400});
    });
    return std::nullopt;
}

json withAttachment(const std::string& mid, double atMs) {
    return {{"message", {{"mid", mid}, {"attachments", {{{"type", "image"}, {"payload", {{"url", "https://x/1"}}}}}}}},
            {"timestamp", atMs}};
}

// A store with a thread t1 whose two messages came with attachments (one
// reacted to, read, edited and with its picture on disk) and one without.
void seedStore(TavikDB& db) {
    const std::string a = withAttachment("mid-a", 1000000).dump();
    const std::string b = withAttachment("mid-b", 2000000).dump();
    const std::string c = json{{"message", {{"mid", "mid-c"}, {"text", "plain"}}}, {"timestamp", 3000000}}.dump();
    const std::string sql =
        "INSERT INTO people (id, display_name, updated_at) VALUES ('p1', 'Ann', 1);"
        "INSERT INTO threads (id, person_id, channel, unread, window_expires_at, last_message_at, updated_at) "
        "VALUES ('t1', 'p1', 'instagram', 0, 90000.0, 3000.0, 1);"
        "INSERT INTO messages (id, thread_id, external_id, direction, kind, body, sent_at, updated_at, reaction, "
        "read_at, edited_at, media_path, duration_ms) VALUES "
        "('m_ig_mid-a', 't1', 'mid-a', 'in', 'image', 'Photo', 1000.0, 1000.0, '❤️', 1500.0, 1600.0, "
        "'ig-media/m_ig_mid-a.jpg', NULL),"
        "('m_ig_mid-b', 't1', 'mid-b', 'in', 'text', NULL, 2000.0, 2000.0, NULL, NULL, NULL, NULL, NULL),"
        "('m_ig_mid-c', 't1', 'mid-c', 'in', 'text', 'plain', 3000.0, 3000.0, NULL, 3100.0, NULL, NULL, NULL);"
        "INSERT INTO ig_events (id, ig_id, field, external_id, received_at, payload, applied_at, applied_by) VALUES "
        "(1, '', 'messages', '', 0, '" +
        a + "', 5, 'inbound'), (2, '', 'messages', '', 0, '" + b + "', 5, 'inbound'), (3, '', 'messages', '', 0, '" +
        c + "', 5, 'inbound');";
    ASSERT_TRUE(
        db.writeLocal([&](sqlite3* h) { return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == 0; }));
}

class IGRepairTest : public IGPullTest {
protected:
    IGPull& repairingPull(std::function<void()> afterWrite = {}) {
        return makePull([this, afterWrite](IGPull::Options& o) {
            o.readers->inbound = [this, afterWrite](const std::string&, bool, const json& payload,
                                                    const std::optional<std::string>&) {
                return rerecord(db(), payload, afterWrite);
            };
        });
    }
    json message(const std::string& id) {
        MirrorTables tables;
        json out;
        db().read([&](sqlite3* h) { out = tables.rowJSON(h, "messages", id).value_or(json()); });
        return out;
    }
};

TEST_F(IGRepairTest, ReRecordedMessagesKeepWhatTheyCarriedAndMoveNeitherUnreadNorTheWindow) {
    seedStore(db());
    const json before = message("m_ig_mid-a");
    auto& pull = repairingPull();
    pull.repair();

    const json after = message("m_ig_mid-a");
    for (const char* kept : {"reaction", "read_at", "edited_at", "media_path", "sent_at", "direction"})
        EXPECT_EQ(after[kept], before[kept]) << kept;
    EXPECT_EQ(message("m_ig_mid-b")["kind"], "image");  // the event's attachment now shows
    EXPECT_EQ(message("m_ig_mid-b")["body"], "Photo");
    EXPECT_EQ(message("m_ig_mid-c")["read_at"], 3100.0);  // no attachment: never touched
    EXPECT_EQ(one("SELECT unread || '|' || window_expires_at FROM threads WHERE id = 't1'"), "0|90000.0");
    EXPECT_EQ(column("SELECT id || ':' || applied_by FROM ig_events WHERE applied_at IS NOT NULL ORDER BY id"),
              (std::vector<std::string>{"1:inbound", "2:inbound", "3:inbound"}));
    EXPECT_TRUE(IGHeldMessages::read(db()).empty());
    EXPECT_EQ(db().metaValue("os.ig.attachments.reclaimed"), "1");

    // A second launch finds every pass done and writes nothing.
    const int logged = db().count("changes");
    repairingPull().repair();
    EXPECT_EQ(db().count("changes"), logged);
}

TEST_F(IGRepairTest, WhenNoReaderRecordsAMessageAgainTheOldRowComesBack) {
    seedStore(db());
    const json before = message("m_ig_mid-a");
    auto& pull = makePull([](IGPull::Options& o) {
        o.readers = IGReaders::standard();
        o.readers->inbound = [](const std::string&, bool, const json&, const std::optional<std::string>&) {
            return std::optional<std::string>("no message on the event");
        };
    });
    pull.repair();
    EXPECT_EQ(message("m_ig_mid-a"), before);
    EXPECT_EQ(db().count("messages"), 3);
    EXPECT_EQ(one("SELECT unread FROM threads WHERE id = 't1'"), "0");
}

TEST_F(IGRepairTest, WithWritesRefusedNothingIsTakenAndThePassRunsNextTime) {
    seedStore(db());
    setWritable(false);
    repairingPull().repair();
    setWritable(true);
    EXPECT_EQ(db().count("messages"), 3);
    EXPECT_EQ(db().metaValue("os.ig.attachments.reclaimed"), std::nullopt);
    repairingPull().repair();
    EXPECT_EQ(db().metaValue("os.ig.attachments.reclaimed"), "1");
    EXPECT_EQ(message("m_ig_mid-a")["reaction"], "❤️");
}

TEST_F(IGRepairTest, StoppedBetweenItsStepsItLosesNoMessage) {
    for (const std::string stop : {"attachments.reopened", "recorded"}) {
        SCOPED_TRACE(stop);
        TempDir folder;
        {
            TavikDB store(folder.path());
            store.setWriteEnabled([] { return true; });
            ASSERT_TRUE(store.open());
            seedStore(store);
        }
        ASSERT_EQ(runThisTest("IGRepairChild.DISABLED_StopsAt",
                              environmentWith({{kStoreVariable, folder.path().string()}, {kStopVariable, stop}})),
                  7);
        // The next launch finishes the work.
        TavikDB store(folder.path());
        store.setWriteEnabled([] { return true; });
        ASSERT_TRUE(store.open());
        IGPull::Options o;
        o.db = &store;
        o.clock = &clock();
        o.readers = fakeReaders();
        o.readers->inbound = [&store](const std::string&, bool, const json& payload,
                                      const std::optional<std::string>&) { return rerecord(store, payload, {}); };
        IGPull pull(std::move(o));
        pull.repair();
        MirrorTables tables;
        store.read([&](sqlite3* h) {
            for (const char* id : {"m_ig_mid-a", "m_ig_mid-b", "m_ig_mid-c"})
                EXPECT_TRUE(tables.rowJSON(h, "messages", id)) << id;
            const auto a = tables.rowJSON(h, "messages", "m_ig_mid-a");
            ASSERT_TRUE(a);
            EXPECT_EQ((*a)["reaction"], "❤️");
            EXPECT_EQ((*a)["media_path"], "ig-media/m_ig_mid-a.jpg");
        });
        EXPECT_TRUE(IGHeldMessages::read(store).empty());
        EXPECT_EQ(store.count("messages"), 3);
    }
}

// Runs the repair on the store the parent made and ends the process at the
// named point: right after the held-delete-reopen transaction, or right after
// the reader recorded the first message again.
TEST(IGRepairChild, DISABLED_StopsAt) {
    const char* folder = std::getenv(kStoreVariable);
    const char* stop = std::getenv(kStopVariable);
    ASSERT_TRUE(folder && stop);
    const std::string where = stop;
    TavikDB store{std::filesystem::path(folder)};
    store.setWriteEnabled([] { return true; });
    ASSERT_TRUE(store.open());
    ManualClock clock;
    IGPull::Options o;
    o.db = &store;
    o.clock = &clock;
    o.readers = IGReaders::over(store, clock);
    o.readers->inbound = [&](const std::string&, bool, const json& payload, const std::optional<std::string>&) {
        return rerecord(store, payload, [&] {
            if (where == "recorded") _exit(7);
        });
    };
    o.repairStep = [&](std::string_view step) {
        if (step == where) _exit(7);
    };
    IGPull pull(std::move(o));
    pull.repair();
    _exit(1);  // never got to the stop
}

TEST_F(IGRepairTest, EchoAndReactionPassesReopenTheirEventsOnce) {
    sql("INSERT INTO people (id, display_name, updated_at) VALUES ('p1', 'Ann', 1);"
        "INSERT INTO threads (id, person_id, channel, updated_at) VALUES ('t1', 'p1', 'instagram', 1);"
        "INSERT INTO messages (id, thread_id, direction, kind, sent_at, updated_at) VALUES "
        "('m_ig_e1', 't1', 'out', 'text', 42.0, 42.0), ('m_local', 't1', 'out', 'text', 43.0, 43.0);"
        "INSERT INTO ig_events (id, ig_id, field, external_id, received_at, payload, applied_at, applied_by, note) "
        "VALUES (1, '', 'messages', '', 0, '{}', 5, 'inbound', 'echo of our own send'),"
        "(2, '', 'messages', '', 0, '{}', 5, 'inbound', NULL),"
        "(3, '', 'message_reactions', '', 0, '{}', 5, 'reaction', NULL),"
        "(4, '', 'unknown', '', 0, '{\"message_edit\":{}}', 5, 'none', 'no reader for unknown')");
    std::vector<std::string> reopened;
    auto& pull = makePull([&](IGPull::Options& o) {
        o.repairStep = [&](std::string_view) {
            reopened = column("SELECT id || ':' || note FROM ig_events WHERE applied_at IS NULL ORDER BY id");
        };
    });
    pull.reclaimEchoes();
    EXPECT_EQ(reopened, std::vector<std::string>{"1:unmarked so the echo reader can have it"});
    EXPECT_EQ(column("SELECT id || ':' || IFNULL(delivered_at, 'NULL') FROM messages ORDER BY id"),
              (std::vector<std::string>{"m_ig_e1:42.0", "m_local:NULL"}));
    pull.reclaimReactionsAndEdits();
    EXPECT_EQ(reopened, (std::vector<std::string>{"3:unmarked so the reaction and edit readers can have it",
                                                  "4:unmarked so the reaction and edit readers can have it"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM ig_events WHERE applied_at IS NULL"), std::vector<std::string>{"0"});
    EXPECT_EQ(db().metaValue("os.ig.echoes.reclaimed.v2"), "1");
    EXPECT_EQ(db().metaValue("os.ig.reactions.reclaimed.v1"), "1");
    const int logged = db().count("changes");
    pull.reclaimEchoes();
    pull.reclaimReactionsAndEdits();
    EXPECT_EQ(db().count("changes"), logged);
}

TEST_F(IGRepairTest, VoiceMessagesWithoutTheirAudioAreHandedToTheFetch) {
    const auto folder = DataStore::nativeDir() / "ig-media";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "va_m_ig_v2.m4a") << "audio";
    const std::string audio =
        json{{"message",
              {{"mid", "v2"}, {"attachments", {{{"type", "audio"}, {"payload", {{"url", "https://cdn/v2"}}}}}}}}}
            .dump();
    sql("INSERT INTO people (id, display_name, updated_at) VALUES ('p1', 'Ann', 1);"
        "INSERT INTO threads (id, person_id, channel, updated_at) VALUES ('t1', 'p1', 'instagram', 1);"
        "INSERT INTO automation_nodes (id, automation_id, kind, config_json, created_at, updated_at) VALUES "
        "('n1', 'a1', 'voice', '{\"audioUrl\":\"https://cdn/a1\"}', 1, 1), "
        "('n2', 'a2', 'voice', '{\"audioUrl\":\"http://cdn/a2\"}', 1, 1);"
        "INSERT INTO messages (id, thread_id, external_id, direction, kind, automation_id, media_path, duration_ms, "
        "sent_at, updated_at) VALUES ('m_a1', 't1', NULL, 'out', 'voice', 'a1', NULL, NULL, 1, 1),"
        "('m_a2', 't1', NULL, 'out', 'voice', 'a2', NULL, NULL, 1, 1),"
        "('m_ig_v2', 't1', 'v2', 'in', 'voice', NULL, 'ig-media/va_m_ig_v2.m4a', 0, 1, 1);"
        "INSERT INTO ig_events (id, ig_id, field, external_id, received_at, payload) VALUES "
        "(1, '', 'messages', '', 0, '" +
        audio + "')");
    std::vector<IGPull::VoiceRepair> handed;
    auto& pull = makePull([&](IGPull::Options& o) {
        o.voiceRepair = [&](std::vector<IGPull::VoiceRepair> v) { handed = std::move(v); };
    });
    pull.reclaimVoiceAudio();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].messageId, "m_a1");
    EXPECT_EQ(handed[0].url, "https://cdn/a1");
    EXPECT_FALSE(handed[0].localFile);
    EXPECT_EQ(handed[1].messageId, "m_ig_v2");
    EXPECT_EQ(handed[1].url, "https://cdn/v2");
    ASSERT_TRUE(handed[1].localFile);  // measured, not downloaded
}

}  // namespace
}  // namespace tavik::test
