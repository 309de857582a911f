// Bringing a junk-marked conversation back into the inbox: who may, which
// marks each reason clears, when the thread leaves the archive, and that a
// restore that matches nothing leaves no trace; the labels the list of
// hidden conversations shows, and how long that list gets.
#include "core/messaging/hidden_thread_restore.h"

#include "core/messaging/hidden_reason.h"
#include "core/messaging/thread_query.h"
#include "core/platform/change_notice_fake.h"
#include "support/inbox_model_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using Reason = HiddenThreadRestore::Reason;

class HiddenThreadRestoreTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        db->setChangeNotice(notice);
        db->setOnCommitted([this](const std::string& table, const std::string&) { commits.push_back(table); });
    }

    // A lead whose thread carries the given columns (and a change time long
    // past), written outside the log.
    void marked(const std::string& id, const std::string& assignments) {
        lead(id, "Name " + id);
        local("UPDATE threads SET " + assignments + ", updated_at = 1 WHERE id = ?", {"t_" + id});
    }
    // The columns a restore may touch, as one line.
    std::string state(const std::string& id) {
        std::string out;
        db->read([&](sqlite3* h) {
            Statement st(h,
                         "SELECT spam, IFNULL(spam_why, '-'), spam_cleared, automation, IFNULL(automation_why, '-'), "
                         "automation_cleared, archived, updated_at FROM threads WHERE id = ?");
            st.bind(1, "t_" + id);
            if (st.step() != SQLITE_ROW) return;
            out = "spam " + st.text(0) + " " + st.text(1) + " cleared " + st.text(2) + " | auto " + st.text(3) + " " +
                  st.text(4) + " cleared " + st.text(5) + " | archived " + st.text(6) + " | at " +
                  std::to_string(static_cast<long long>(st.real(7)));
        });
        return out;
    }
    int threadChanges() { return changeRows("threads"); }

    std::shared_ptr<FakeChangeNotice> notice = std::make_shared<FakeChangeNotice>();
    std::vector<std::string> commits;
};

const std::string kBothMarks =
    "spam = 1, spam_why = 'Crypto pitch', automation = 1, automation_why = 'Broadcast bot', archived = 1";

TEST_F(HiddenThreadRestoreTest, EachReasonClearsItsMarksOnlyForTheOwner) {
    const std::string now = std::to_string(static_cast<long long>(clock.now()));
    struct Case {
        const char* name;
        std::string marks;
        std::string role;
        Reason reason;
        bool restored;
        std::string after;  // empty: as before
    };
    const std::vector<Case> cases = {
        {"manager", kBothMarks, "manager", Reason::both, false, ""},
        {"setter", kBothMarks, "setter", Reason::both, false, ""},
        {"closer", kBothMarks, "closer", Reason::spam, false, ""},
        {"spam on both marks stays archived", kBothMarks, "owner", Reason::spam, true,
         "spam 0 - cleared 1 | auto 1 Broadcast bot cleared 0 | archived 1 | at " + now},
        {"automation alone leaves the archive", "automation = 1, automation_why = 'Auto DM', archived = 1", "owner",
         Reason::automation, true, "spam 0 - cleared 0 | auto 0 - cleared 1 | archived 0 | at " + now},
        {"both on spam only", "spam = 1, spam_why = 'Junk', automation_why = 'stale', archived = 1", "owner",
         Reason::both, true, "spam 0 - cleared 1 | auto 0 - cleared 0 | archived 0 | at " + now},
        {"both on both marks", kBothMarks, "owner", Reason::both, true,
         "spam 0 - cleared 1 | auto 0 - cleared 1 | archived 0 | at " + now},
        {"automation on a spam-only row", "spam = 1, spam_why = 'Junk', archived = 1", "owner", Reason::automation,
         false, ""},
        {"private is never restored", kBothMarks + ", private = 1", "owner", Reason::both, false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "p" + std::to_string(n++);
        marked(id, c.marks);
        const std::string was = state(id);
        const int logged = threadChanges();
        const int posts = notice->posts;
        commits.clear();

        EXPECT_EQ(HiddenThreadRestore::restore(*db, clock, c.role, "t_" + id, c.reason), c.restored) << c.name;
        EXPECT_EQ(state(id), c.after.empty() ? was : c.after) << c.name;
        EXPECT_EQ(threadChanges(), logged + (c.restored ? 1 : 0)) << c.name;
        EXPECT_EQ(notice->posts, posts + (c.restored ? 1 : 0)) << c.name;
        EXPECT_EQ(commits, c.restored ? std::vector<std::string>{"threads"} : std::vector<std::string>{}) << c.name;
        if (!c.restored) continue;

        // Once more: the mark is gone, so nothing matches and nothing is said.
        EXPECT_FALSE(HiddenThreadRestore::restore(*db, clock, "owner", "t_" + id, c.reason)) << c.name;
        EXPECT_EQ(state(id), c.after) << c.name;
        EXPECT_EQ(threadChanges(), logged + 1) << c.name;
        EXPECT_EQ(notice->posts, posts + 1) << c.name;
        EXPECT_EQ(commits.size(), 1u) << c.name;
    }
}

TEST_F(HiddenThreadRestoreTest, NothingIsWrittenWithoutAThreadOrWithTheGateShut) {
    marked("a", kBothMarks);
    const std::string was = state("a");
    const int logged = threadChanges();
    const int posts = notice->posts;
    commits.clear();
    EXPECT_FALSE(HiddenThreadRestore::restore(*db, clock, "owner", "", Reason::both));
    EXPECT_FALSE(HiddenThreadRestore::restore(*db, clock, "owner", "t_nobody", Reason::both));
    gateOpen = false;
    EXPECT_FALSE(HiddenThreadRestore::restore(*db, clock, "owner", "t_a", Reason::both));
    gateOpen = true;
    EXPECT_EQ(state("a"), was);
    EXPECT_EQ(threadChanges(), logged);
    EXPECT_EQ(notice->posts, posts);
    EXPECT_TRUE(commits.empty());
    // And with the gate open again, the same call goes through.
    EXPECT_TRUE(HiddenThreadRestore::restore(*db, clock, "owner", "t_a", Reason::both));
}

TEST_F(HiddenThreadRestoreTest, TheHiddenListKeepsTheTwoHundredNewest) {
    // 201 junk conversations, the n-th with its last message at second n.
    local(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201) "
        "INSERT INTO people (id, display_name, handle, updated_at) SELECT 'j' || i, 'J' || i, '@j' || i, 1 FROM n");
    local(
        "INSERT INTO threads (id, person_id, channel, spam, archived, last_message_at, updated_at) "
        "SELECT 't_' || id, id, 'instagram', 1, 1, CAST(substr(id, 2) AS REAL), 1 FROM people WHERE id LIKE 'j%'");
    const auto listed = ThreadQuery::hidden(*db, "owner");
    ASSERT_EQ(listed.size(), 200u);
    EXPECT_EQ(listed.front().person, "j201");
    EXPECT_EQ(listed.back().person, "j2");
}

TEST(HiddenReasonText, LabelsNamesAndSecondLines) {
    using Tone = HiddenReason::Tone;
    struct Case {
        ThreadQuery::Hidden row;
        HiddenReason label;
        std::string title;
        std::string second;
    };
    const std::vector<Case> cases = {
        {{"p", "@ann", "Ann", "Crypto pitch", true, "t"}, {"Excluded by you", Tone::faint}, "Ann", "@ann"},
        {{"p", "@ann", "", "Sent by a BROADCAST tool", false, "t"},
         {"Automation", Tone::warn},
         "@ann",
         "Sent by a BROADCAST tool"},
        {{"p", "ann", "Ann", "Automated replies", false, "t"}, {"Automation", Tone::warn}, "Ann", "Automated replies"},
        {{"p", "ann", "Ann", "Marketing Automation", false, "t"},
         {"Automation", Tone::warn},
         "Ann",
         "Marketing Automation"},
        {{"p", "ann", "Ann", "", false, "t"}, {"Judged as junk", Tone::warn}, "Ann", "@ann"},
        {{"p", "@bo", "Bo", "Crypto pitch", false, "t"}, {"Judged as junk", Tone::warn}, "Bo", "Crypto pitch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HiddenReason::of(c.row), c.label) << c.row.why;
        EXPECT_EQ(HiddenReason::title(c.row), c.title) << c.row.why;
        EXPECT_EQ(HiddenReason::secondLine(c.row), c.second) << c.row.why;
    }
}

}  // namespace
}  // namespace tavik::test
