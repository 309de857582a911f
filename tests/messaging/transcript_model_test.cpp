#include "core/messaging/transcript_model.h"

#include "core/platform/change_notice.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "transcript_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

class TranscriptModelTest : public TranscriptTest {
protected:
    void SetUp() override {
        TranscriptTest::SetUp();
        model_ = std::make_unique<TranscriptModel>(
            *db_, [this] { return who_; }, times_);
    }
    void TearDown() override {
        model_.reset();
        MainThread::drain();
        TranscriptModel::installPrewarm({});
        TranscriptTest::TearDown();
    }

    // Runs the main thread until the model has nothing in flight.
    void settle() {
        for (int i = 0; i < 500 && model_->busy(); ++i) {
            MainThread::waitForWork(20ms);
            MainThread::drain();
        }
        ASSERT_FALSE(model_->busy());
    }
    // Runs the main thread until `done` holds.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds within = 3000ms) {
        return eventually(
            [&] {
                MainThread::drain();
                return done();
            },
            within);
    }
    void open(const std::string& thread = "t1") {
        model_->watch("p1", thread);
        model_->load("p1", thread);
        settle();
    }
    // A change-logged message write, as the composer and the readers make them.
    void addMessage(const std::string& id, const std::string& thread, const std::string& direction = "out") {
        ASSERT_TRUE(db_->apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
            const std::string sql =
                "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                "VALUES('" +
                id + "','" + thread + "','" + direction + "','text','new'," + std::to_string(kTranscriptNow) + ",1)";
            return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }));
    }
    bool shows(const std::string& messageId) {
        for (const auto& item : model_->items().get())
            if (item.id == "msg_" + messageId) return true;
        return false;
    }

    std::string who_ = "ws1|ana@example.com";
    std::unique_ptr<TranscriptModel> model_;
};

TEST_F(TranscriptModelTest, FirstPageThenOlderPagesKeepTheNewestLineAndTheScroll) {
    seedMessages("t1", 450, kTranscriptNow - 60);
    std::vector<std::vector<ThreadArt::Want>> prewarmed;
    std::mutex prewarmLock;
    TranscriptModel::installPrewarm([&](const std::vector<ThreadArt::Want>& wants) {
        std::lock_guard lock(prewarmLock);
        prewarmed.push_back(wants);
    });
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, media_path, sent_at, updated_at) "
        "VALUES('pic','t1','in','share','Reel','ig-media/r.jpg'," +
        std::to_string(kTranscriptNow) + ",1)");

    model_->watch("p1", "t1");
    model_->load("p1", "t1");
    EXPECT_TRUE(model_->isLoading().get());
    settle();
    EXPECT_FALSE(model_->isLoading().get());
    EXPECT_EQ(messageCount(model_->items().get()), 200);
    EXPECT_EQ(model_->olderMessages().get(), 251);
    EXPECT_EQ(model_->stamp().get(), 1);
    EXPECT_EQ(model_->lastOutboundId().get(), "m447");
    const TranscriptItem newest = model_->items().get().back();
    EXPECT_EQ(newest.id, "msg_pic");
    EXPECT_TRUE(until([&] {
        std::lock_guard lock(prewarmLock);
        return !prewarmed.empty();
    }));
    EXPECT_EQ(prewarmed[0], (std::vector<ThreadArt::Want>{{"ig-media/r.jpg", 244, 305}}));

    // Two quick asks start one older page; it grows the window without scrolling.
    const auto pages = model_->pagesLoaded();
    model_->loadOlder();
    model_->loadOlder();
    EXPECT_TRUE(model_->loadingOlder());
    settle();
    EXPECT_EQ(model_->pagesLoaded(), pages + 1);
    EXPECT_EQ(messageCount(model_->items().get()), 400);
    EXPECT_EQ(model_->items().get().back(), newest);
    EXPECT_EQ(model_->stamp().get(), 1);
    EXPECT_EQ(model_->olderMessages().get(), 51);
    EXPECT_EQ(model_->window(), 400);

    // Reopening the same thread keeps its lines while it loads; another thread clears them.
    model_->load("p1", "t1");
    EXPECT_EQ(messageCount(model_->items().get()), 400);
    settle();
    EXPECT_EQ(messageCount(model_->items().get()), 200);
    model_->load("p1", "t2");
    EXPECT_TRUE(model_->items().get().empty());
    EXPECT_EQ(model_->olderMessages().get(), 0);
    settle();
    EXPECT_TRUE(model_->items().get().empty());
    model_->loadOlder();  // nothing older: nothing starts
    EXPECT_FALSE(model_->loadingOlder());
}

TEST_F(TranscriptModelTest, AMessageFromAnotherProcessShowsWithinHalfASecond) {
    db_->setChangeNotice(ChangeNotice::named(kDatabaseChangedNotice));
    seedMessages("t1", 3, kTranscriptNow - 60);
    open();
    ASSERT_EQ(test::run({STORE_WRITER, (home_->path() / "db").string(), "--message", "from_child", "t1", "hi"}), 0);
    EXPECT_TRUE(until([&] { return shows("from_child"); }, 500ms));
    EXPECT_EQ(model_->stamp().get(), 2);
}

TEST_F(TranscriptModelTest, ChangesElsewhereCostOneCheckAndNoPage) {
    seedMessages("t1", 3, kTranscriptNow - 60);
    open();
    const auto pages = model_->pagesLoaded();
    {
        StatementCount ran(*db_, {"SELECT 1 FROM messages", "SELECT * FROM ("});
        addMessage("elsewhere", "t2");
        ASSERT_TRUE(until([&] { return ran.count(0) >= 1 && !model_->busy(); }));
        EXPECT_EQ(ran.count(0), 1);  // one check
        EXPECT_EQ(ran.count(1), 0);  // no page
    }
    EXPECT_EQ(model_->pagesLoaded(), pages);
    EXPECT_EQ(model_->stamp().get(), 1);

    // A stage change alone does not reload; a thread-row change reloads at
    // once and brings the stage line along.
    ASSERT_TRUE(db_->apply("events", "e1", "insert", TavikDB::defaultActor(), [](sqlite3* h) {
        return sqlite3_exec(h,
                            "INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) "
                            "VALUES('e1','p1','stage','won',1700000000,1)",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }));
    const auto touchThread = [&] {
        ASSERT_TRUE(db_->apply("threads", "t1", "update", TavikDB::defaultActor(), [](sqlite3* h) {
            return sqlite3_exec(h, "UPDATE threads SET updated_at = updated_at + 1 WHERE id = 't1'", nullptr, nullptr,
                                nullptr) == SQLITE_OK;
        }));
    };
    touchThread();
    ASSERT_TRUE(until([&] { return model_->pagesLoaded() == pages + 1 && !model_->busy(); }));
    EXPECT_EQ(model_->stamp().get(), 2);
    EXPECT_EQ(model_->items().get().back().id, "evt_e1");

    // The same page again publishes nothing.
    const auto items = model_->items().get();
    int told = 0;
    auto heard = model_->observe([&] { ++told; });
    touchThread();
    ASSERT_TRUE(until([&] { return model_->pagesLoaded() == pages + 2 && !model_->busy(); }));
    EXPECT_EQ(model_->stamp().get(), 2);
    EXPECT_EQ(told, 0);

    // The composer's new row in the watched thread scrolls and gets the receipt.
    addMessage("mine", "t1");
    ASSERT_TRUE(until([&] { return shows("mine") && !model_->busy(); }));
    EXPECT_EQ(model_->stamp().get(), 3);
    EXPECT_EQ(model_->lastOutboundId().get(), "mine");
    EXPECT_EQ(told, 1);
}

TEST_F(TranscriptModelTest, AnInactivePaneTurnsStaleAndReloadsOnActivation) {
    seedMessages("t1", 450, kTranscriptNow - 60);
    open();
    model_->loadOlder();
    settle();
    ASSERT_EQ(model_->window(), 400);
    model_->setActive(false);
    const auto pages = model_->pagesLoaded();
    addMessage("while_away", "t1");
    ASSERT_TRUE(until([&] { return model_->stale() && !model_->busy(); }));
    EXPECT_EQ(model_->pagesLoaded(), pages);
    EXPECT_FALSE(shows("while_away"));

    model_->setActive(true);
    settle();
    EXPECT_FALSE(model_->stale());
    EXPECT_TRUE(shows("while_away"));
    EXPECT_EQ(model_->window(), 200);
    EXPECT_EQ(messageCount(model_->items().get()), 200);
}

TEST_F(TranscriptModelTest, AFloodOfKeysBecomesOneFullReload) {
    seedMessages("t1", 3, kTranscriptNow - 60);
    open();
    const auto pages = model_->pagesLoaded();
    // 5,000 rows of another thread in one write: far more keys than are kept.
    ASSERT_TRUE(db_->apply("messages", "flood", "insert", TavikDB::defaultActor(), [](sqlite3* h) {
        return sqlite3_exec(h,
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                            "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                            "SELECT 'flood' || i, 't2', 'in', 'text', 'x', i, 1 FROM n",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }));
    ASSERT_TRUE(until([&] { return model_->pagesLoaded() == pages + 1 && !model_->busy(); }));
    until([] { return false; }, 200ms);  // nothing else follows
    EXPECT_EQ(model_->pagesLoaded(), pages + 1);
    EXPECT_EQ(messageCount(model_->items().get()), 3);
}

TEST_F(TranscriptModelTest, ASignInChangeDuringALoadStillFollowsTheConversation) {
    seedMessages("t1", 450, kTranscriptNow - 60);
    model_->watch("p1", "t1");

    // First page: the answer was read for the previous identity.
    model_->load("p1", "t1");
    ASSERT_TRUE(MainThread::waitForWork(5000ms));
    who_ = "ws2|bo@example.com";
    settle();
    EXPECT_FALSE(model_->isLoading().get());
    EXPECT_EQ(messageCount(model_->items().get()), 200);

    // Older page: the same.
    model_->loadOlder();
    ASSERT_TRUE(MainThread::waitForWork(5000ms));
    who_ = "ws3|cy@example.com";
    settle();
    EXPECT_FALSE(model_->loadingOlder());
    EXPECT_EQ(messageCount(model_->items().get()), 200);

    addMessage("after_switch", "t1");
    EXPECT_TRUE(until([&] { return shows("after_switch"); }));

    // Leaving the conversation drops its answer: nothing more is loaded.
    const auto items = model_->items().get();
    model_->load("p1", "t1");
    model_->unwatch();
    until([] { return false; }, 100ms);
    settle();
    EXPECT_TRUE(model_->isLoading().get());
    EXPECT_EQ(model_->items().get(), items);
}

}  // namespace
}  // namespace tavik::test
