// The built-in templates: their grouping, their unsaved step nodes, and the
// automations they make in a real workspace database.
#include "core/automations/automation_templates.h"
#include "core/automations/automation_graph.h"

#include "automation_store_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace tavik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using Goal = AutomationTemplate::Goal;

const AutomationTemplate& templateWith(const std::string& id) {
    const auto& all = AutomationTemplates::all();
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.id == id; });
    EXPECT_NE(it, all.end()) << id;
    return *it;
}

std::vector<std::string> titles(const std::vector<AutomationTemplate>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.title);
    return out;
}

TEST(AutomationTemplatesCatalogue, GroupsTheEightTemplatesAndNamesTheGoals) {
    EXPECT_THAT(titles(AutomationTemplates::lead()),
                ElementsAre("Comment to DM", "Story Reply to DM", "Keyword to DM", "Share your booking link"));
    EXPECT_THAT(titles(AutomationTemplates::rest()), ElementsAre("Understand their needs", "Collect an email",
                                                                 "Welcome their first DM", "Thank a story mention"));
    ASSERT_EQ(AutomationTemplates::all().size(), 8u);

    // A goal comes back from exactly its title.
    for (Goal g : AutomationTemplate::goals())
        EXPECT_EQ(AutomationTemplate::goalNamed(AutomationTemplate::goalTitle(g)), g);
    EXPECT_EQ(AutomationTemplate::goalNamed("Book a call"), Goal::calls);
    EXPECT_EQ(AutomationTemplate::goalNamed("book a call"), std::nullopt);
    EXPECT_EQ(AutomationTemplate::goalNamed("Book a call "), std::nullopt);
    EXPECT_EQ(AutomationTemplate::goalGlyph(Goal::qualify), "person.crop.rectangle");

    // The texts keep their typographic characters.
    const auto& setter = templateWith("consult-setter");
    EXPECT_EQ(setter.journey, "Goal \u2192 Timing \u2192 Team notified");
    EXPECT_EQ(setter.steps[0].config.at("text"), "Hey {{first_name}} \u2014 what would you most like help with?");
}

TEST(AutomationTemplatesCatalogue, StepsBecomeLinkedPlaceholderNodesWithQuestionExits) {
    const auto one = AutomationTemplates::nodes(templateWith("dm-high-intent"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].id, "template_0");
    EXPECT_EQ(one[0].nextId, "");
    EXPECT_FALSE(one[0].config.contains("exits"));

    const auto nodes = AutomationTemplates::nodes(templateWith("consult-setter"));
    ASSERT_EQ(nodes.size(), 4u);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].id, "template_" + std::to_string(i));
        EXPECT_EQ(nodes[i].position, std::int64_t(i));
        EXPECT_EQ(nodes[i].automationId, "");
    }
    EXPECT_THAT(AutomationGraph::exits(nodes[0]),
                UnorderedElementsAre(Pair("answer", "template_1"), Pair("noanswer", "template_3")));
    // Every quick reply of the second question leaves by its own port.
    const auto second = AutomationGraph::exits(nodes[1]);
    EXPECT_EQ(second.size(), 5u);
    EXPECT_EQ(second.at("answer"), "template_2");
    EXPECT_EQ(second.at("noanswer"), "template_3");
    for (const auto& choice : AutomationChoices::responses(nodes[1].config))
        EXPECT_EQ(second.at(AutomationChoices::port(choice, nodes[1].config)), "template_2") << choice.title;
    EXPECT_EQ(nodes[2].nextId, "template_3");
    EXPECT_FALSE(nodes[2].config.contains("exits"));
    EXPECT_EQ(nodes[3].nextId, "");
}

class AutomationTemplatesCreate : public AutomationStoreFixture {
protected:
    AutomationMap triggerOf(const std::string& id) {
        return automationMap(one("SELECT trigger_json FROM automations WHERE id = '" + id + "'"));
    }
    int count(const std::string& table) { return std::stoi(one("SELECT COUNT(*) FROM " + table)); }
};

TEST_F(AutomationTemplatesCreate, EveryTemplateBecomesAnUnarmedGraphWithItsGoal) {
    struct Case {
        const char* id;
        const char* goalKind;
    };
    const Case cases[] = {{"dm-high-intent", "payment"},   {"story-reply-dm", "replied"},
                          {"dm-keyword", "payment"},       {"book-call-dm", "call_booked"},
                          {"consult-setter", "replied"},   {"collect-email", "replied"},
                          {"new-lead-welcome", "replied"}, {"story-mention-thanks", "replied"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto& t = templateWith(c.id);
        const auto id = AutomationTemplates::create(t, store);
        ASSERT_TRUE(id);
        EXPECT_EQ(rows("SELECT name, trigger_kind, armed, archived FROM automations WHERE id = '" + *id + "'"),
                  (Rows{{t.title, t.triggerKind, "0", "0"}}));
        const auto trigger = triggerOf(*id);
        EXPECT_EQ(trigger.at("goalKind"), c.goalKind);
        EXPECT_EQ(trigger.at("layout"), "graph");
        // Steps are stored in order with the template's kinds and texts.
        const auto stored = store.nodes(*id);
        ASSERT_EQ(stored.size(), t.steps.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].kind, t.steps[i].kind);
            AutomationMap config = stored[i].config;
            config.erase("exits");
            EXPECT_EQ(config, t.steps[i].config);
            EXPECT_EQ(stored[i].nextId, i + 1 < stored.size() ? stored[i + 1].id : "");
        }
    }
    EXPECT_EQ(count("automations"), 8);

    // The comment template drops its empty post filter; the story reply
    // keeps its empty words (the rule is for comment triggers only).
    const auto comment = AutomationTemplates::create(templateWith("dm-high-intent"), store);
    EXPECT_THAT(triggerOf(*comment), UnorderedElementsAre(Pair("words", "guide"), Pair("replyPublic", "1"),
                                                          Pair("replyText", "Just sent you a DM."),
                                                          Pair("layout", "graph"), Pair("goalKind", "payment")));
    const auto story = AutomationTemplates::create(templateWith("story-reply-dm"), store);
    EXPECT_THAT(triggerOf(*story),
                UnorderedElementsAre(Pair("words", ""), Pair("layout", "graph"), Pair("goalKind", "replied")));
}

TEST_F(AutomationTemplatesCreate, QuestionExitsNameTheStoredSteps) {
    const auto email = AutomationTemplates::create(templateWith("collect-email"), store);
    ASSERT_TRUE(email);
    const auto steps = store.nodes(*email);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_THAT(AutomationGraph::exits(steps[0]),
                UnorderedElementsAre(Pair("answer", steps[1].id), Pair("noanswer", steps[3].id)));
    EXPECT_THAT(AutomationGraph::exits(steps[1]), IsEmpty());
    EXPECT_EQ(steps[1].nextId, steps[2].id);

    const auto setter = AutomationTemplates::create(templateWith("consult-setter"), store);
    ASSERT_TRUE(setter);
    const auto asks = store.nodes(*setter);
    ASSERT_EQ(asks.size(), 4u);
    const auto second = AutomationGraph::exits(asks[1]);
    EXPECT_EQ(second.size(), 5u);
    for (const auto& [port, target] : second) EXPECT_EQ(target, port == "noanswer" ? asks[3].id : asks[2].id) << port;
    // No placeholder id is stored anywhere.
    EXPECT_EQ(count("automation_nodes WHERE config_json LIKE '%template%' OR next_id LIKE 'template%'"), 0);
}

TEST_F(AutomationTemplatesCreate, AFailedWriteLeavesNoAutomationBehind) {
    // The database refuses the third step of any automation.
    sql("CREATE TRIGGER refuse_third_step BEFORE INSERT ON automation_nodes "
        "WHEN (SELECT COUNT(*) FROM automation_nodes WHERE automation_id = NEW.automation_id) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'third step refused'); END");
    EXPECT_EQ(AutomationTemplates::create(templateWith("collect-email"), store), std::nullopt);
    EXPECT_EQ(count("automations"), 0);
    EXPECT_EQ(count("automation_nodes"), 0);
    // A one-step template still gets through.
    EXPECT_TRUE(AutomationTemplates::create(templateWith("dm-keyword"), store));
    EXPECT_EQ(count("automations"), 1);
}

TEST_F(AutomationTemplatesCreate, NothingIsWrittenWhenTheAutomationCannotBeMade) {
    const auto seq = lastSeq();
    AutomationTemplate empty = templateWith("dm-keyword");
    empty.steps.clear();
    AutomationTemplate untitled = templateWith("dm-keyword");
    untitled.title = "  ";
    EXPECT_EQ(AutomationTemplates::create(empty, store), std::nullopt);
    EXPECT_EQ(AutomationTemplates::create(untitled, store), std::nullopt);
    gateOpen = false;
    EXPECT_EQ(AutomationTemplates::create(templateWith("consult-setter"), store), std::nullopt);
    EXPECT_EQ(count("automations"), 0);
    EXPECT_EQ(count("automation_nodes"), 0);
    EXPECT_THAT(changesAfter(seq), IsEmpty());
}

}  // namespace
}  // namespace tavik::test
