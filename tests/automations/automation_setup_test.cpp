// The builder's sections and the launch backfill of the set-up flags, on a
// real workspace database.
#include "core/automations/automation_setup.h"
#include "automation_store_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using Step = AutomationSetup::Step;

TEST(AutomationSetupSteps, TriggerSectionsComeFirstThenOnePerNode) {
    const std::vector<AutomationNode> nodes{{.id = "node_a"}, {.id = "node_b"}};
    const std::vector<Step> withNodes{Step::node("node_a"), Step::node("node_b")};
    struct Case {
        std::string trigger;
        std::vector<Step> first;
    } cases[] = {
        {"comment", {Step::media(), Step::words(), Step::publicReply()}},
        {"story_reply", {Step::words()}},
        {"dm_keyword", {Step::words()}},
        {"schedule", {}},
        {"first_dm", {}},
        {"Comment", {}},
    };
    for (const auto& c : cases) {
        Automation automation;
        automation.triggerKind = c.trigger;
        auto expected = c.first;
        expected.insert(expected.end(), withNodes.begin(), withNodes.end());
        EXPECT_EQ(AutomationSetup::steps(automation, nodes), expected) << c.trigger;
    }
    Automation firstDm;
    firstDm.triggerKind = "first_dm";
    EXPECT_TRUE(AutomationSetup::steps(firstDm, {}).empty());
    EXPECT_NE(Step::node("node_a"), Step::node("node_b"));
}

class AutomationSetupBackfill : public AutomationStoreFixture {
protected:
    Rows meta() { return rows("SELECT key, value FROM meta WHERE key LIKE 'os.auto.setup.%' ORDER BY key"); }
};

TEST_F(AutomationSetupBackfill, FlagsEveryAutomationOnceArchivedOnesIncluded) {
    std::vector<std::string> ids;
    for (const char* name : {"One", "Two", "Three"}) ids.push_back(*store.create(name, "first_dm", {}));
    ASSERT_TRUE(store.archive(ids[1], true));
    const auto seq = lastSeq();

    AutomationSetup::backfillExisting(db, store);
    Rows expected{{"os.auto.setup.backfilled", "1"}};
    for (const auto& id : ids) expected.push_back({"os.auto.setup." + id, "1"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(meta(), expected);
    EXPECT_TRUE(changesAfter(seq).empty());  // the meta table is outside the change log

    // Done once: a later automation is not flagged by a second launch.
    const auto later = *store.create("Later", "first_dm", {});
    AutomationSetup::backfillExisting(db, store);
    EXPECT_EQ(meta(), expected);
    EXPECT_EQ(db.metaValue("os.auto.setup." + later), std::nullopt);
}

TEST_F(AutomationSetupBackfill, OnlyTheExactMarkerCountsAsDone) {
    const auto id = *store.create("One", "first_dm", {});
    for (const char* marker : {"true", "01", " 1"}) {
        db.setMetaValue("os.auto.setup." + id, "");
        db.setMetaValue("os.auto.setup.backfilled", marker);
        AutomationSetup::backfillExisting(db, store);
        EXPECT_EQ(db.metaValue("os.auto.setup." + id), "1") << marker;
        EXPECT_EQ(db.metaValue("os.auto.setup.backfilled"), "1") << marker;
    }
}

}  // namespace
}  // namespace tavik::test
