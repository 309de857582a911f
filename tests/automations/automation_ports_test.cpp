#include "core/automations/automation_graph.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

AutomationNode stepOf(std::string kind, AutomationMap config) {
    AutomationNode node;
    node.id = "node_00000000-001";
    node.automationId = "auto_00000000-000";
    node.kind = std::move(kind);
    node.config = std::move(config);
    return node;
}

using Ports = std::vector<AutomationPort>;

const char* const kTwoPostbacksAndALink = R"([{"id":"b1","title":"Book","type":"postback","url":""},)"
                                          R"({"id":"b2","title":"Later","type":"postback","url":""},)"
                                          R"({"id":"b3","title":"Site","type":"web_url","url":"https://example.com"}])";

TEST(AutomationPorts, PortsByKind) {
    struct Case {
        const char* name;
        AutomationNode node;
        Ports ports;
    };
    const Case cases[] = {
        {"plain message", stepOf("message", {{"text", "hi"}}), {{"next", "Next step"}}},
        {"ask without choices", stepOf("ask", {}), {{"noanswer", "No answer"}, {"next", "Next step"}}},
        {"message waiting", stepOf("message", {{"wait", "1"}}), {{"noanswer", "No answer"}, {"next", "Next step"}}},
        {"wait true adds nothing", stepOf("message", {{"wait", "true"}}), {{"next", "Next step"}}},
        {"buttons with a link",
         stepOf("message", {{"messageButtons", kTwoPostbacksAndALink}}),
         {{"choice:b1", "Book"}, {"choice:b2", "Later"}, {"noanswer", "No answer"}, {"next", "Next step"}}},
        {"legacy quick replies",
         stepOf("ask", {{"quickReplies", "Yes, No"}}),
         {{"reply:Yes", "Yes"}, {"reply:No", "No"}, {"noanswer", "No answer"}, {"next", "Next step"}}},
        {"legacy buttons, same titles twice",
         stepOf("message", {{"buttons", "Go,Go"}}),
         {{"reply:Go", "Go"}, {"reply:Go", "Go"}, {"noanswer", "No answer"}, {"next", "Next step"}}},
        {"gallery buttons route, links do not",
         stepOf(
             "gallery",
             {{"cards", R"([{"id":"c1","title":"A","buttons":[{"id":"g1","title":"Pick","type":"postback","url":""},)"
                        R"({"id":"g2","title":"Web","type":"web_url","url":"https://a.b"}]},)"
                        R"({"id":"c2","title":"B","buttons":"nope"}])"}}),
         {{"choice:g1", "Pick"}, {"noanswer", "No answer"}, {"next", "Next step"}}},
        {"legacy condition behind empty rules",
         stepOf("condition", {{"rules", "[]"}, {"field", "has_tag"}, {"value", "vip"}}),
         {{"rule:0", "they have the tag \u201Cvip\u201D"}, {"false", "Matches none of these"}}},
        {"rules list",
         stepOf("condition", {{"rules", R"([{"field":"replied","value":"x"},{"field":"stage","value":""},)"
                                        R"({"field":"mood","value":"sunny"},{"value":"v"}])"}}),
         {{"rule:0", "they replied"},
          {"rule:1", "stage is"},
          {"rule:2", "mood"},
          {"rule:3", ""},
          {"false", "Matches none of these"}}},
        {"condition without rules", stepOf("condition", {}), {{"false", "Matches none of these"}}},
        {"split without arms", stepOf("split", {}), {{"arm:0", "A \u00B7 50%"}, {"arm:1", "B \u00B7 50%"}}},
        {"split shares cut toward zero",
         stepOf("split", {{"arms", R"([{"share":33.9},{"share":-12.7},{"x":1},{"share":"40"}])"}}),
         {{"arm:0", "A \u00B7 33%"}, {"arm:1", "B \u00B7 -12%"}, {"arm:2", "C \u00B7 0%"}, {"arm:3", "D \u00B7 0%"}}},
        {"split arms that are not objects",
         stepOf("split", {{"arms", "[1,2,3]"}}),
         {{"arm:0", "A \u00B7 50%"}, {"arm:1", "B \u00B7 50%"}}},
        {"stop", stepOf("stop", {{"wait", "1"}, {"exits", R"({"next":"node_x"})"}}), {}},
        {"other kinds", stepOf("tag", {{"tag", "vip"}}), {{"next", "Next step"}}},
        {"unknown kind", stepOf("Message", {{"wait", "1"}}), {{"next", "Next step"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutomationGraph::ports(c.node), c.ports);
    }
}

TEST(AutomationPorts, SeventhArmIsNumbered) {
    const auto ports = AutomationGraph::ports(
        stepOf("split", {{"arms", R"([{"share":10},{"share":10},{"share":10},{"share":10},{"share":10},{"share":10},)"
                                  R"({"share":40},{"share":1e300}])"}}));
    ASSERT_EQ(ports.size(), 8u);
    EXPECT_EQ(ports[5], (AutomationPort{"arm:5", "F \u00B7 10%"}));
    EXPECT_EQ(ports[6], (AutomationPort{"arm:6", "6 \u00B7 40%"}));
    EXPECT_EQ(ports[7].port, "arm:7");
    EXPECT_EQ(AutomationGraph::arms(stepOf("split", {{"arms", "[]"}})), (std::vector<std::int64_t>{50, 50}));
}

TEST(AutomationPorts, ChoicesFromJsonAndLegacyText) {
    // An empty or broken JSON list is the whole answer: the older keys are not consulted.
    for (const char* text : {"", "[", "{}", R"([{"id":"a","title":"A","type":"postback"}])"}) {
        SCOPED_TRACE(text);
        const AutomationMap config{{"messageButtons", text}, {"buttons", "Yes,No"}};
        EXPECT_TRUE(AutomationChoices::buttons(config).empty());
        EXPECT_TRUE(AutomationGraph::buttons(stepOf("message", config)).empty());
    }
    const auto legacy = AutomationChoices::legacy("Yes, No,, Maybe\n, \t", "button");
    EXPECT_EQ(legacy, (std::vector<AutomationChoice>{{"button_0", "Yes", "postback", ""},
                                                     {"button_1", "No", "postback", ""},
                                                     {"button_2", "Maybe", "postback", ""}}));
    // "button" is the older key, read only while "buttons" is empty.
    EXPECT_EQ(AutomationGraph::buttons(stepOf("message", {{"buttons", ""}, {"button", "Go"}})),
              (std::vector<std::string>{"Go"}));
    EXPECT_EQ(AutomationGraph::buttons(stepOf("message", {{"buttons", "A"}, {"button", "Go"}})),
              (std::vector<std::string>{"A"}));
    EXPECT_EQ(AutomationGraph::buttons(stepOf("message", {{"messageButtons", kTwoPostbacksAndALink}})),
              (std::vector<std::string>{"Book", "Later", "Site"}));

    // Encoding writes all four members; a list with one incomplete object reads as nothing.
    const std::vector<AutomationChoice> choices{{"b1", "Book", "postback", ""},
                                                {"b3", "Site", "web_url", "https://x.y"}};
    const std::string text = AutomationChoices::encode(choices);
    EXPECT_EQ(AutomationChoices::decode(text), choices);
    EXPECT_EQ(text, R"([{"id":"b1","title":"Book","type":"postback","url":""},)"
                    R"({"id":"b3","title":"Site","type":"web_url","url":"https://x.y"}])");
    EXPECT_TRUE(AutomationChoices::decode(R"([{"id":"b1","title":"Book","type":"postback","url":""},)"
                                          R"({"id":"b2","title":"X","type":"postback"}])")
                    .empty());
    EXPECT_TRUE(AutomationChoices::decode(R"([{"id":1,"title":"Book","type":"postback","url":""}])").empty());
    EXPECT_EQ(AutomationChoices::encode(std::vector<AutomationChoice>{{"b", "\xff", "postback", ""}}), "[]");
    EXPECT_EQ(AutomationChoices::encode(AutomationMap{{"choice:b", "\xc3"}}), "[]");
    EXPECT_EQ(AutomationChoices::encode(std::vector<AutomationGalleryCard>{{"c", "T", "S", "https://i", choices}}),
              R"([{"buttons":[{"id":"b1","title":"Book","type":"postback","url":""},)"
              R"({"id":"b3","title":"Site","type":"web_url","url":"https://x.y"}],)"
              R"("id":"c","imageUrl":"https://i","subtitle":"S","title":"T"}])");
}

TEST(AutomationPorts, PortOfAChoice) {
    const AutomationChoice legacyButton{"button_0", "Yes", "postback", ""};
    const AutomationChoice legacyReply{"reply_1", "No", "postback", ""};
    const AutomationChoice made{"b7", "Go", "postback", ""};
    EXPECT_EQ(AutomationChoices::port(legacyButton, {}), "reply:Yes");
    EXPECT_EQ(AutomationChoices::port(legacyButton, {{"messageButtons", "[]"}}), "choice:button_0");
    EXPECT_EQ(AutomationChoices::port(legacyReply, {}), "reply:No");
    EXPECT_EQ(AutomationChoices::port(legacyReply, {{"replyChoices", "[]"}}), "choice:reply_1");
    EXPECT_EQ(AutomationChoices::port(made, {}), "choice:b7");
}

TEST(AutomationPorts, UpdatingRekeysTheBranchTable) {
    // Legacy quick replies: exits drawn from reply: ports follow their choices to choice: ports.
    const AutomationMap old{{"text", "Ready?"},
                            {"quickReplies", "Yes, No"},
                            {"answer", "keep"},
                            {"exits", R"({"reply:Yes":"node_yes","reply:No":"node_no","noanswer":"node_quiet",)"
                                      R"("choice:gone":"node_old","rule:0":"node_r"})"}};
    const auto replies = AutomationChoices::replies(old);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].id, "reply_0");
    const AutomationMap updated = AutomationChoices::updating(old, {}, replies);
    AutomationNode node = stepOf("ask", updated);
    EXPECT_EQ(AutomationGraph::exits(node), (AutomationMap{{"choice:reply_0", "node_yes"},
                                                           {"choice:reply_1", "node_no"},
                                                           {"noanswer", "node_quiet"},
                                                           {"rule:0", "node_r"}}));
    EXPECT_EQ(updated.at("text"), "Ready?");
    EXPECT_EQ(updated.at("answer"), "keep");
    EXPECT_EQ(updated.at("quickReplies"), "Yes,No");
    EXPECT_EQ(updated.at("buttons"), "");
    EXPECT_EQ(updated.at("button"), "");
    EXPECT_EQ(updated.at("messageButtons"), "[]");
    EXPECT_EQ(AutomationChoices::decode(updated.at("replyChoices")), replies);
    EXPECT_EQ(
        AutomationGraph::ports(node),
        (Ports{{"choice:reply_0", "Yes"}, {"choice:reply_1", "No"}, {"noanswer", "No answer"}, {"next", "Next step"}}));

    // Emptying both lists drops every choice: member and keeps the others.
    const AutomationMap cleared = AutomationChoices::updating(updated, {}, {});
    EXPECT_EQ(AutomationGraph::exits(stepOf("ask", cleared)),
              (AutomationMap{{"noanswer", "node_quiet"}, {"rule:0", "node_r"}}));

    // New buttons: a link button keeps no port, the others keep theirs.
    const AutomationMap withButtons{
        {"messageButtons", kTwoPostbacksAndALink},
        {"exits", R"({"choice:b1":"node_1","choice:b2":"node_2","choice:b3":"node_3","next":"node_n"})"}};
    const std::vector<AutomationChoice> next{{"b1", "Book", "postback", ""}, {"b2", "Later", "web_url", "https://a.b"}};
    const AutomationMap rewritten = AutomationChoices::updating(withButtons, next, {});
    EXPECT_EQ(AutomationGraph::exits(stepOf("message", rewritten)),
              (AutomationMap{{"choice:b1", "node_1"}, {"next", "node_n"}}));
    EXPECT_EQ(rewritten.at("buttons"), "Book,Later");
    EXPECT_EQ(AutomationChoices::decode(rewritten.at("messageButtons")), next);

    // An unreadable branch table starts empty.
    const AutomationMap broken = AutomationChoices::updating({{"exits", "{"}, {"buttons", "Yes"}}, {}, {});
    EXPECT_EQ(broken.at("exits"), "{}");
}

TEST(AutomationPorts, ExitsRulesAndArmsReadDefensively) {
    EXPECT_TRUE(AutomationGraph::exits(stepOf("message", {{"exits", R"({"a":"n1","b":2})"}})).empty());
    EXPECT_TRUE(AutomationGraph::exits(stepOf("message", {{"exits", "[]"}})).empty());
    EXPECT_TRUE(AutomationGraph::exits(stepOf("message", {{"exits", "not json"}})).empty());
    // A rule with a member that is not a string makes the list unreadable: the older keys answer.
    EXPECT_EQ(AutomationGraph::rules(
                  stepOf("condition", {{"rules", R"([{"field":"stage","value":3}])"}, {"field", "replied"}})),
              (std::vector<AutomationGraph::Rule>{{"replied", ""}}));
    EXPECT_TRUE(AutomationGraph::rules(stepOf("condition", {{"rules", "]]"}, {"field", ""}})).empty());
    EXPECT_EQ(AutomationGraph::arms(stepOf("split", {{"arms", R"({"share":3})"}})),
              (std::vector<std::int64_t>{50, 50}));
    EXPECT_EQ(AutomationGraph::arms(stepOf("split", {{"arms", R"([{"share":true},{"share":70}])"}})),
              (std::vector<std::int64_t>{0, 70}));
}

}  // namespace
}  // namespace tavik
