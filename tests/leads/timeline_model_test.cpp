#include "core/leads/timeline_model.h"

#include "core/platform/change_notice.h"
#include "core/platform/time_format.h"
#include "core/util/main_thread.h"
#include "leads_fixture.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

constexpr double kDayOne = 1'699'920'000;  // 2023-11-14 00:00 UTC
constexpr double kDayTwo = kDayOne + 86'400;

class TimelineModelTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        MainThread::drain();
        lead("p1", "Ada", "ada");
        lead("p2", "Bo", "bo");
        exec(
            "INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) VALUES"
            "('e1','p1','note','One'," +
            std::to_string(kDayOne + 3600) +
            ",1),"
            "('e2','p1','message','Two'," +
            std::to_string(kDayOne + 7200) +
            ",1),"
            "('e3','p1','note','Three'," +
            std::to_string(kDayTwo + 3600) + ",1)");
        model_ = TimelineModel::create({*db_, format_});
        changed_ = model_->observe([this] { ++published_; });
    }
    void TearDown() override {
        changed_.cancel();
        model_.reset();
        MainThread::drain();
        LeadsTest::TearDown();
    }

    // A change-logged write whose body runs `sql`.
    void logged(const std::string& table, const std::string& sql) {
        ASSERT_TRUE(db_->apply(table, "k", "insert", "test", [&](sqlite3* h) {
            return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }));
    }

    // Waits until a listener added after the model has heard a batch: the
    // model's own handler has then had its turn on the same batch.
    void waitForDelivery(const std::function<void()>& write) {
        std::mutex m;
        std::condition_variable cv;
        bool heard = false;
        auto probe = db_->observe([&](const std::vector<TavikDB::Change>&) {
            std::lock_guard<std::mutex> lock(m);
            heard = true;
            cv.notify_all();
        });
        write();
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return heard; }));
    }

    TimeFormat format_{"UTC", "en_US", clock_};
    std::shared_ptr<TimelineModel> model_;
    Subscription changed_;
    int published_ = 0;
};

struct Line {
    std::string id;
    int count;  // -1 for an event line
    bool above;
    bool below;
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines(const TimelineModel& model) {
    std::vector<Line> out;
    for (const TimelineItem& item : model.items()) {
        out.push_back({item.id, item.day() ? item.day()->count : -1, item.spineAbove, item.spineBelow});
    }
    return out;
}

TEST_F(TimelineModelTest, DaysHeadTheirEventsAndTheSpineRunsBetweenTheFirstAndLastLine) {
    model_->load("p1", "Ada");
    EXPECT_EQ(lines(*model_), (std::vector<Line>{{"day_1699920000.0_All activity", 2, false, true},
                                                 {"e1", -1, false, true},
                                                 {"e2", -1, true, true},
                                                 {"day_1700006400.0_All activity", 1, true, true},
                                                 {"e3", -1, true, false}}));
    EXPECT_EQ(model_->items()[0].day()->label, format_.day(kDayOne));
    EXPECT_EQ(model_->total(), 3);
    EXPECT_EQ(model_->counts().size(), 8u);
    EXPECT_EQ(model_->counts().at(TimelineFilter::all), 3);
    EXPECT_EQ(model_->counts().at(TimelineFilter::messages), 1);
    EXPECT_EQ(published_, 1);

    // A filter's label is part of a header's identity, not of an event's.
    model_->setFilter(TimelineFilter::messages);
    EXPECT_EQ(lines(*model_),
              (std::vector<Line>{{"day_1699920000.0_Messages", 1, false, true}, {"e2", -1, false, false}}));
    // One that admits nothing lists nothing but keeps the totals.
    model_->setFilter(TimelineFilter::payments);
    EXPECT_TRUE(model_->items().empty());
    EXPECT_EQ(model_->total(), 3);
    EXPECT_EQ(published_, 3);

    // Another person keeps the filter and gets their own counts.
    model_->load("p2", "Bo");
    EXPECT_EQ(model_->filter(), TimelineFilter::payments);
    EXPECT_EQ(model_->total(), 0);
    EXPECT_EQ(model_->counts().at(TimelineFilter::all), 0);
    EXPECT_EQ(model_->overviewCounts(), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(TimelineModelTest, OnlyBatchesTouchingTheTimelineReloadItOncePerBatch) {
    model_->load("p1", "Ada");
    model_->startObserving();
    model_->startObserving();
    const int before = published_;

    waitForDelivery([&] {
        logged("calls",
               "INSERT INTO calls(id, person_id, scheduled_at, created_at, updated_at) VALUES('k1','p1',1,1,1);"
               "INSERT INTO summaries(id, person_id, body, generated_at, updated_at) VALUES('s1','p1','x',1,1)");
    });
    EXPECT_EQ(MainThread::drain(), 0);
    EXPECT_EQ(published_, before);

    // Another person's message reloads the open timeline, once.
    waitForDelivery([&] {
        logged("calls",
               "INSERT INTO calls(id, person_id, scheduled_at, created_at, updated_at) VALUES('k2','p2',1,1,1);"
               "INSERT INTO messages(id, thread_id, direction, kind, sent_at, updated_at)"
               " VALUES('m1','t_p2','in','text',5,5);"
               "INSERT INTO summaries(id, person_id, body, generated_at, updated_at) VALUES('s2','p2','x',1,1)");
    });
    MainThread::drain();
    EXPECT_EQ(published_, before + 1);

    // A reload already posted when observing stops is dropped.
    waitForDelivery([&] { logged("events", "UPDATE events SET title = 'Uno' WHERE id = 'e1'"); });
    model_->stopObserving();
    model_->stopObserving();
    MainThread::drain();
    EXPECT_EQ(published_, before + 1);
}

TEST_F(TimelineModelTest, AnotherProcessWritingAMessageReloadsTheOpenTimeline) {
    db_->setChangeNotice(ChangeNotice::named(kDatabaseChangedNotice));
    model_->load("p1", "Ada");
    EXPECT_FALSE(model_->contact());
    model_->startObserving();

    ASSERT_EQ(run({STORE_WRITER, (home().path() / "db").string(), "--message", "m9", "t_p1", "hello"}), 0);
    ASSERT_TRUE(MainThread::waitForWork(5000ms));
    MainThread::drain();
    EXPECT_EQ(model_->contact(), "The lead sent the first recorded message.");
    EXPECT_EQ(published_, 2);
}

TEST_F(TimelineModelTest, AModelDestroyedWhileABatchIsDeliveredIsLeftAlone) {
    model_->load("p1", "Ada");
    model_->startObserving();
    std::mutex m;
    std::condition_variable cv;
    bool delivering = false;
    bool release = false;
    // Heard after the model's handler: the reload is posted by then, and the
    // delivery is still under way while the model goes.
    auto holder = db_->observe([&](const std::vector<TavikDB::Change>&) {
        std::unique_lock<std::mutex> lock(m);
        delivering = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    std::thread writer([&] { logged("events", "UPDATE events SET title = 'Uno' WHERE id = 'e1'"); });
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return delivering; }));
    }
    changed_.cancel();
    model_.reset();
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
        cv.notify_all();
    }
    writer.join();
    holder.cancel();
    EXPECT_EQ(MainThread::drain(), 1);  // the posted reload finds no model
    EXPECT_EQ(published_, 1);
}

}  // namespace
}  // namespace tavik::test
