#include "core/messaging/corrections.h"

#include "core/messaging/excluded_accounts.h"
#include "core/messaging/inbox_reload.h"
#include "core/team/actor.h"
#include "core/util/stable_hash.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavik::test {
namespace {

using Subject = Corrections::Subject;
using Verdict = Corrections::Verdict;

class CorrectionsTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        clock_.set(1'700'000'000.25);
    }
    bool correct(const std::string& said, const std::string& corrected) {
        return Corrections::record(*db_, Subject::tag, "p1", said, corrected, "  too early \n", "tag_hot",
                                   Verdict::right, " m1 ", clock_);
    }
};

TEST_F(CorrectionsTest, OnePerSecondWithADeterministicId) {
    ASSERT_TRUE(correct("  Hot lead ", "Warm lead"));
    ASSERT_TRUE(correct("Hot lead", "Warm lead\n"));  // the same correction within the second
    EXPECT_EQ(dump({"corrections"}), "corrections|cor_" + stableHash36("tag|p1|tag_hot|Hot lead|Warm lead|1700000000") +
                                         "|ws_local|p1|tag|tag_hot|right|Hot lead|Warm lead|too early| m1 |"
                                         "1700000000.25|1700000000.25\n");
    clock_.advance(1);
    ASSERT_TRUE(correct("Hot lead", "Warm lead"));
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 2);

    EXPECT_FALSE(correct(" \n", "\t"));
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 2);
}

TEST_F(CorrectionsTest, SentDraftsAndTheirEdits) {
    Actor::setMe("m7");
    DraftCorrections::record(*db_, "p1", "t1", " Hi Ann! ", "Hi Ann!", clock_);  // unchanged
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 0);
    EXPECT_EQ(text("SELECT edited || draft FROM draft_corrections"), "0Hi Ann!");

    clock_.advance(5);
    DraftCorrections::record(*db_, "p1", "t1", "Hi Ann, the price is $500", "Hi Ann, it's $450", clock_);
    EXPECT_EQ(text("SELECT subject || '|' || verdict || '|' || ref_id || '|' || by || '|' || said || '|' || corrected "
                   "FROM corrections"),
              "draft|wrong|t1|m7|Hi Ann, the price is $500|Hi Ann, it's $450");
    EXPECT_EQ(text("SELECT edited || '|' || sent FROM draft_corrections WHERE edited = 1"), "1|Hi Ann, it's $450");
    EXPECT_EQ(text("SELECT id FROM draft_corrections WHERE edited = 1"),
              "dc_" + stableHash36("t1|Hi Ann, the price is $500|1700000005"));

    DraftCorrections::record(*db_, "p1", "t1", "  ", "sent anyway", clock_);
    DraftCorrections::record(*db_, "p1", "t1", "draft", "\n", clock_);
    EXPECT_EQ(rows("SELECT 1 FROM draft_corrections"), 2);
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 1);
}

TEST_F(CorrectionsTest, ExcludedAccountsAreNormalisedAndReloadTheInbox) {
    Actor::setMe("m7");
    std::vector<bool> reloads;
    InboxReload::install([&](bool reuse) { reloads.push_back(reuse); });
    const std::pair<const char*, const char*> keys[] = {
        {" @@Ann ", "@ann"}, {"@Bob", "bob"}, {"carol", "carol"}, {"  ", ""}, {"@", ""}};
    for (const auto& [typed, key] : keys) EXPECT_EQ(ExcludedAccounts::key(typed), key) << typed;

    EXPECT_TRUE(ExcludedAccounts::add(*db_, " @@Ann ", "", clock_));
    EXPECT_EQ(dump({"excluded_accounts"}), "excluded_accounts|@ann|-|m7|1700000000.25\n");
    clock_.advance(3);
    EXPECT_TRUE(ExcludedAccounts::add(*db_, "@@ANN", " friend ", clock_));
    EXPECT_EQ(dump({"excluded_accounts"}), "excluded_accounts|@ann| friend |m7|1700000003.25\n");
    EXPECT_FALSE(ExcludedAccounts::add(*db_, "@", "note", clock_));
    EXPECT_FALSE(ExcludedAccounts::add(*db_, "   ", "note", clock_));
    EXPECT_EQ(reloads, (std::vector<bool>{false, false}));

    EXPECT_TRUE(ExcludedAccounts::remove(*db_, "@@aNN"));
    EXPECT_EQ(rows("SELECT 1 FROM excluded_accounts"), 0);
    EXPECT_TRUE(ExcludedAccounts::remove(*db_, "never-there"));
    EXPECT_EQ(reloads.size(), 4u);
    InboxReload::install(nullptr);
    EXPECT_FALSE(InboxReload::request(false));
}

TEST_F(CorrectionsTest, AClosedWriteGateChangesNothing) {
    ASSERT_TRUE(ExcludedAccounts::add(*db_, "kept", "", clock_));
    int reloads = 0;
    InboxReload::install([&](bool) { ++reloads; });
    writable_ = false;
    const std::string before = dump({"corrections", "draft_corrections", "excluded_accounts", "changes"});
    EXPECT_FALSE(correct("said", "corrected"));
    DraftCorrections::record(*db_, "p1", "t1", "draft", "sent", clock_);
    EXPECT_FALSE(ExcludedAccounts::add(*db_, "new", "", clock_));
    EXPECT_FALSE(ExcludedAccounts::remove(*db_, "kept"));
    EXPECT_EQ(dump({"corrections", "draft_corrections", "excluded_accounts", "changes"}), before);
    EXPECT_EQ(reloads, 0);
    InboxReload::install(nullptr);
}

}  // namespace
}  // namespace tavik::test
