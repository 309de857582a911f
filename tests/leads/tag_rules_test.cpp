#include "core/leads/tag_rules.h"

#include "leads_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

using People = std::vector<std::string>;

// Rule tags through hooks that stand in for the assistant's tag reader,
// recording what each step was handed.
class TagRulesTest : public LeadsTest {
protected:
    void TearDown() override {
        TagRules::install({});
        LeadsTest::TearDown();
    }
    void installRecordingHooks(People spoken, bool creates = true) {
        TagRules::install({
            .createRule = [this, creates](const std::string& label,
                                          const std::string& rule) -> std::optional<TagRecord> {
                created.push_back(label + "=" + rule);
                if (!creates) return std::nullopt;
                return TagRecord{"tag_big_budget", label, rule, "rule", std::nullopt};
            },
            .spokenSince =
                [this, spoken](double since, int limit) {
                    asked.emplace_back(since, limit);
                    return spoken;
                },
            .sweep =
                [this](const TagRecord& tag, People people, std::function<void()> done) {
                    sweptTag = tag.id;
                    swept.push_back(std::move(people));
                    done();
                },
        });
    }

    People created;
    std::vector<std::pair<double, int>> asked;
    std::string sweptTag;
    std::vector<People> swept;
};

TEST_F(TagRulesTest, WithoutTheTagReaderNothingIsCreatedAndTheReasonIsSaid) {
    EXPECT_FALSE(TagRules::available());
    EXPECT_FALSE(TagRules::unavailableReason().empty());
    int done = 0;
    EXPECT_FALSE(TagRules::create(
        "Big budget", "they confirmed a budget over 5k", [&] { ++done; }, env()));
    EXPECT_EQ(done, 0);

    // Half a reader is no reader.
    TagRules::install(
        {.createRule = [](const std::string&, const std::string&) { return std::optional<TagRecord>(); }});
    EXPECT_FALSE(TagRules::available());
}

TEST_F(TagRulesTest, ThePeopleANewRuleHandsToTheSweepIncludeNoPrivatePerson) {
    lead("p_open", "Ann", "ann");
    lead("p_hidden", "Bo", "bo", 1, 0);
    lead("p_archived", "Cy", "cy", 0, 1);
    lead("p_later", "Di", "di");
    installRecordingHooks({"p_open", "p_hidden", "p_archived", "p_later"});
    ASSERT_TRUE(TagRules::available());

    int done = 0;
    const auto tag = TagRules::create(
        "Big budget", "they confirmed a budget over 5k", [&] { ++done; }, env());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->id, "tag_big_budget");
    EXPECT_EQ(created, People{"Big budget=they confirmed a budget over 5k"});
    EXPECT_EQ(asked, (std::vector<std::pair<double, int>>{{0, 400}}));
    EXPECT_EQ(sweptTag, "tag_big_budget");
    EXPECT_EQ(swept, std::vector<People>{People({"p_open", "p_later"})}) << "order kept, private people left out";
    EXPECT_EQ(done, 1);
}

TEST_F(TagRulesTest, ARuleTheStoreDoesNotCreateAsksForNoRead) {
    lead("p_open", "Ann", "ann");
    installRecordingHooks({"p_open"}, false);
    int done = 0;
    EXPECT_FALSE(TagRules::create(
        "Big budget", "   ", [&] { ++done; }, env()));
    EXPECT_EQ(created.size(), 1u);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(swept.empty());
    EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace tavik::test
