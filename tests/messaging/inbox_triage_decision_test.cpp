// The team's decision about a conversation's activity: the control row and
// its change-log row on a real workspace store, a later decision replacing
// it, refused writes and bodies that cannot be built changing nothing, a save
// while the live inbox watches the store, and the texts the sheet shows.
#include "core/messaging/inbox_triage_decision.h"

#include "core/util/main_thread.h"
#include "support/inbox_fixture.h"
#include "support/inbox_model_fixture.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tavik::test {
namespace {

InboxTriage decisionAssessment(const std::string& source, double lastAt) {
    InboxTriage t;
    t.version = 1;
    t.source = source;
    t.lastAt = lastAt;
    t.action = "reply";
    return t;
}

class InboxTriageDecisionTest : public ToolsTest {
protected:
    std::string controlRow() {
        return text(
                   "SELECT id || '|' || person_id || '|' || kind || '|' || body || '|' || typeof(body) || '|' || "
                   "source_count || '|' || source_last_at || '|' || typeof(source_last_at) || '|' || model || '|' || "
                   "generated_at || '|' || updated_at || '|' || typeof(updated_at) FROM summaries")
            .value_or("none");
    }
    std::string changeLog() {
        std::string out;
        db_->read([&](sqlite3* h) {
            Statement st(h, "SELECT tbl, key, op, actor FROM changes ORDER BY seq");
            while (st.step() == SQLITE_ROW)
                out += st.text(0) + " " + st.text(1) + " " + st.text(2) + " " + st.text(3) + "\n";
        });
        return out;
    }
};

TEST_F(InboxTriageDecisionTest, ADecisionIsOneLoggedControlRowThatALaterOneReplaces) {
    const InboxTriage t = decisionAssessment("act_9", 1'699'999'000.25);
    ASSERT_TRUE(InboxTriageDecision::save(*db_, "p1", t, InboxTriageDecision::kReview, 1'700'000'000.5));
    EXPECT_EQ(controlRow(),
              "sum_inbox_control_p1|p1|inbox_control|{\"action\":\"review\",\"source\":\"act_9\",\"version\":1}|"
              "text|0|1699999000.25|real|human|1700000000.5|1700000000.5|real");
    const std::string once = "summaries sum_inbox_control_p1 insert " + TavikDB::defaultActor() + "\n";
    EXPECT_EQ(changeLog(), once);

    // A new presentation decides again: the one row now says "done".
    ASSERT_TRUE(InboxTriageDecision::save(*db_, "p1", decisionAssessment("act_10", 5), InboxTriageDecision::kDone,
                                          1'700'000'060));
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 1);
    EXPECT_EQ(text("SELECT body || '|' || source_last_at || '|' || generated_at FROM summaries"),
              "{\"action\":\"done\",\"source\":\"act_10\",\"version\":1}|5.0|1700000060.0");
    EXPECT_EQ(changeLog(), once + once);
}

TEST_F(InboxTriageDecisionTest, RefusedWritesAndUnwritableBodiesChangeNothing) {
    exec(
        "INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
        "VALUES ('sum_inbox_control_p2','p2','inbox_control','{\"action\":\"review\"}',1,1)");
    const std::string before = dump({"summaries", "changes"});

    writable_ = false;
    EXPECT_FALSE(InboxTriageDecision::save(*db_, "p1", decisionAssessment("act_1", 1), "review", 2));
    EXPECT_FALSE(InboxTriageDecision::save(*db_, "p2", decisionAssessment("act_1", 1), "done", 2));
    writable_ = true;
    // A source that is not UTF-8 cannot become the JSON body.
    EXPECT_EQ(InboxTriageDecision::body("act\xff", "review"), std::nullopt);
    EXPECT_FALSE(InboxTriageDecision::save(*db_, "p1", decisionAssessment("act\xff", 1), "review", 2));
    EXPECT_EQ(dump({"summaries", "changes"}), before);
}

TEST(InboxTriageDecisionText, FitHeadlines) {
    const std::pair<std::string, std::string> cases[] = {
        {"unknown", "Not established yet"},
        {"Unknown", "Unknown"},
        {"", ""},
        {"strong", "Strong"},
        {"STRONG fit", "Strong Fit"},
        {"mid-market  b2b", "Mid-market  B2b"},
        {" weak\tlead ", " Weak\tLead "},
        {"émile ÉCOLE", "Émile École"},
        {"straße", "Straße"},
    };
    for (const auto& [fit, headline] : cases) EXPECT_EQ(InboxTriageDecision::fitHeadline(fit), headline) << fit;
}

class InboxTriageDecisionLive : public InboxModelTest {};

TEST_F(InboxTriageDecisionLive, ASaveWhileTheLiveInboxWatchesReturnsAndLeavesTheRowAsItWas) {
    lead("p1", "Anne");
    message("p1", "m1", "in", kStart - 100);
    const std::string state = TriageBody{.lastAt = kStart - 100, .expiresAt = kStart + 86'400}.text();
    logged("summaries", "sum_inbox_state_p1",
           "INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
           "VALUES (?,?,'inbox_state',?,?,?)",
           {"sum_inbox_state_p1", "p1", state, kStart, kStart});
    auto& m = open();
    ASSERT_EQ(m.rows().size(), 1u);
    ASSERT_TRUE(m.rows().front()->triage);
    const InboxTriage shown = *m.rows().front()->triage;

    // This thread plays the UI: it waits for the write on the store's queue,
    // where the model's observer runs. Should anything there wait for this
    // thread, the watchdog ends the run instead of letting it hang.
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        if (!returned.wait_for(held, std::chrono::seconds(60), [&] { return done; })) {
            std::fputs("A decision saved from the UI thread never returned: the store's queue waits for it.\n", stderr);
            std::abort();
        }
    });
    const bool saved = InboxTriageDecision::save(*db, "p1", shown, "done", clock.now());
    {
        std::lock_guard held(lock);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    EXPECT_TRUE(saved);

    // The inbox reads only the assessment itself, never the control row.
    settle();
    ASSERT_EQ(m.rows().size(), 1u);
    EXPECT_EQ(m.rows().front()->triage, shown);
    EXPECT_EQ(changeRows("summaries"), 2);
}

}  // namespace
}  // namespace tavik::test
