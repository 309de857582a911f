#include "core/automations/automation_readiness.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

Automation triggeredBy(std::string kind, AutomationMap trigger = {}) {
    Automation rule;
    rule.id = "auto_00000000-000";
    rule.triggerKind = std::move(kind);
    rule.trigger = std::move(trigger);
    return rule;
}

AutomationNode step(std::string id, std::string kind, AutomationMap config, std::string nextId = {}) {
    AutomationNode node;
    node.id = std::move(id);
    node.automationId = "auto_00000000-000";
    node.kind = std::move(kind);
    node.config = std::move(config);
    node.nextId = std::move(nextId);
    return node;
}

std::vector<std::string> messagesOf(const std::vector<AutomationReadiness::Issue>& issues) {
    std::vector<std::string> out;
    for (const auto& issue : issues) out.push_back(issue.message);
    return out;
}

// The sentences of one step standing alone, without the "Step 1: " in front.
std::vector<std::string> sentencesOf(const std::string& kind, const AutomationMap& config) {
    std::vector<std::string> out;
    for (const auto& issue : AutomationReadiness::issues(triggeredBy("first_dm"), {step("node_a", kind, config)})) {
        EXPECT_EQ(issue.nodeId, "node_a");
        EXPECT_EQ(issue.message.rfind("Step 1: ", 0), 0u) << issue.message;
        out.push_back(issue.message.substr(8));
    }
    return out;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

using Sentences = std::vector<std::string>;

const char* const kHttpsPicture = "https://cdn.example.com/p.jpg";

TEST(AutomationReadiness, TriggerAndEmptyAutomation) {
    struct Case {
        const char* name;
        Automation rule;
        Sentences expected;
    };
    const Case cases[] = {
        {"no steps", triggeredBy("first_dm"), {"Add at least one step."}},
        {"keyword of spaces",
         triggeredBy("dm_keyword", {{"words", "   "}}),
         {"Add at least one step.", "Choose the words that start this automation."}},
        {"keyword of a line break",
         triggeredBy("dm_keyword", {{"words", "\n"}}),
         {"Add at least one step.", "Choose the words that start this automation."}},
        {"keyword given", triggeredBy("dm_keyword", {{"words", "price"}}), {"Add at least one step."}},
        {"tag event without tag",
         triggeredBy("lead_event", {{"event", "tag_added"}}),
         {"Add at least one step.", "Choose the tag or stage that starts this automation."}},
        {"stage event with blank stage",
         triggeredBy("lead_event", {{"event", "stage_changed"}, {"value", " "}}),
         {"Add at least one step.", "Choose the tag or stage that starts this automation."}},
        {"other events need no value", triggeredBy("lead_event", {{"event", "no_reply"}}), {"Add at least one step."}},
        {"comment keywords are optional", triggeredBy("comment", {}), {"Add at least one step."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto issues = AutomationReadiness::issues(c.rule, {});
        EXPECT_EQ(messagesOf(issues), c.expected);
        for (const auto& issue : issues) EXPECT_EQ(issue.nodeId, "");
    }
}

TEST(AutomationReadiness, OneSentencePerFault) {
    struct Case {
        const char* name;
        const char* kind;
        AutomationMap config;
        Sentences expected;
    };
    const std::string card =
        R"({"id":"c","title":"Card","subtitle":"","imageUrl":"https://i.example.com/a.png","buttons":[]})";
    const std::string elevenCards = "[" + repeated(card + ",", 10) + card + "]";
    const Case cases[] = {
        // By kind.
        {"message ready", "message", {{"text", "Hello"}}, {}},
        {"message without text", "message", {{"text", " \n "}}, {"write the message."}},
        {"ask without text", "ask", {}, {"write the message."}},
        {"resource", "resource", {{"linkId", ""}}, {"choose a resource."}},
        {"voice", "voice", {}, {"record or upload a voice note.", "upload media or enter its HTTPS address."}},
        {"image without address", "image", {}, {"add an image.", "upload media or enter its HTTPS address."}},
        {"image over http",
         "image",
         {{"imageUrl", "http://cdn.example.com/p.jpg"}},
         {"upload media or enter its HTTPS address."}},
        {"image ready", "image", {{"imageUrl", kHttpsPicture}}, {}},
        {"video", "video", {{"videoUrl", "HTTPS://v.example.com/a.mp4"}}, {"upload media or enter its HTTPS address."}},
        {"video without host", "video", {{"videoUrl", "https:///a.mp4"}}, {"upload media or enter its HTTPS address."}},
        {"video of one slash",
         "video",
         {{"videoUrl", "https:/v.example.com/a.mp4"}},
         {"upload media or enter its HTTPS address."}},
        {"video ready", "video", {{"videoUrl", "https://v.example.com/a.mp4"}}, {}},
        {"video of a relative address",
         "video",
         {{"videoUrl", "/a.mp4"}},
         {"upload media or enter its HTTPS address."}},
        {"handoff of zero hours", "handoff", {{"hours", "0"}}, {"enter a positive handoff wait time."}},
        {"handoff of a word", "handoff", {{"hours", "soon"}}, {"enter a positive handoff wait time."}},
        {"handoff without hours", "handoff", {{"hours", ""}}, {}},
        {"handoff of 1.5 hours", "handoff", {{"hours", "1.5"}}, {}},
        {"set_field without a field", "set_field", {{"value", "x"}}, {"name the field to save."}},
        {"set_field without a value", "set_field", {{"field", "city"}}, {"enter the value to save."}},
        {"set_field: only the first fault", "set_field", {{"field", "  "}}, {"name the field to save."}},
        {"set_field: a blank value before a bad name", "set_field", {{"field", "City"}}, {"enter the value to save."}},
        {"set_field with a bad name",
         "set_field",
         {{"field", "City"}, {"value", "x"}},
         {"use a field name with lowercase letters, numbers, and underscores."}},
        {"set_field name tested untrimmed",
         "set_field",
         {{"field", "city "}, {"value", "x"}},
         {"use a field name with lowercase letters, numbers, and underscores."}},
        {"set_field name too long",
         "set_field",
         {{"field", "a" + repeated("b", 32)}, {"value", "x"}},
         {"use a field name with lowercase letters, numbers, and underscores."}},
        {"set_field ready", "set_field", {{"field", "a" + repeated("_", 31)}, {"value", "x"}}, {}},
        {"tag", "tag", {}, {"choose a tag."}},
        {"untag", "untag", {{"tag", "\t"}}, {"choose a tag."}},
        {"goto", "goto", {}, {"choose the next automation."}},
        {"webhook over http", "webhook", {{"url", "http://hooks.example.com"}}, {"enter a valid web address."}},
        {"webhook not a url", "webhook", {{"url", "hooks.example.com"}}, {"enter a valid web address."}},
        {"webhook ready", "webhook", {{"url", "https://hooks.example.com/in"}}, {}},
        {"delay negative", "delay", {{"minutes", "-5"}}, {"enter a valid wait time."}},
        {"delay of a word", "delay", {{"minutes", "ten"}}, {"enter a valid wait time."}},
        {"delay of zero", "delay", {{"minutes", "0"}}, {}},
        {"delay until a time", "delay", {{"minutes", "ten"}, {"until", "09:30"}}, {}},
        {"delay without either", "delay", {}, {}},
        // Gallery cards.
        {"gallery without cards", "gallery", {}, {"add 1\u201310 gallery cards."}},
        {"gallery of broken JSON", "gallery", {{"cards", "[{"}}, {"add 1\u201310 gallery cards."}},
        {"gallery of no cards", "gallery", {{"cards", "[]"}}, {"add 1\u201310 gallery cards."}},
        {"gallery of eleven cards", "gallery", {{"cards", elevenCards}}, {"add 1\u201310 gallery cards."}},
        {"gallery of non-objects", "gallery", {{"cards", R"(["a"])"}}, {"add 1\u201310 gallery cards."}},
        {"gallery card faults",
         "gallery",
         {{"cards", R"([{"title":" ","imageUrl":"http://i.example.com/a.png"},)"
                    R"({"title":"T","subtitle":")" +
                        repeated("s", 81) + R"(","imageUrl":7,"buttons":[{},{},{},{}]}])"}},
         {"each gallery card needs a title and up to 80 characters per line.",
          "upload an image for every gallery card.",
          "each gallery card needs a title and up to 80 characters per line.",
          "upload an image for every gallery card.", "use up to 3 buttons per gallery card."}},
        // Condition rules.
        {"condition without rules", "condition", {}, {"choose a condition to check."}},
        {"condition of empty rules",
         "condition",
         {{"rules", "[]"}, {"field", "replied"}},
         {"choose a condition to check."}},
        {"condition of broken rules", "condition", {{"rules", "[{\"field\":1}]"}}, {"choose a condition to check."}},
        {"condition on an unknown field",
         "condition",
         {{"rules", R"([{"field":"mood","value":"x"}])"}},
         {"choose a condition to check."}},
        {"condition without its value",
         "condition",
         {{"rules", R"([{"field":"replied"},{"field":"has_tag","value":"  "}])"}},
         {"complete each condition\u2019s value."}},
        {"legacy condition", "condition", {{"field", "no_tag"}}, {"complete each condition\u2019s value."}},
        {"condition ready", "condition", {{"field", "has_tag"}, {"value", "vip"}}, {}},
        // Split paths.
        {"split without arms", "split", {}, {}},
        {"split of zero shares",
         "split",
         {{"arms", R"([{"share":0},{"share":0}])"}},
         {"add 2\u20136 paths with a positive total weight."}},
        {"split of 0 and 10", "split", {{"arms", R"([{"share":0},{"share":10}])"}}, {}},
        {"split of one arm",
         "split",
         {{"arms", R"([{"share":100}])"}},
         {"add 2\u20136 paths with a positive total weight."}},
        {"split of seven arms",
         "split",
         {{"arms", "[" + repeated(R"({"share":1},)", 6) + R"({"share":1}])"}},
         {"add 2\u20136 paths with a positive total weight."}},
        {"split with a negative share",
         "split",
         {{"arms", R"([{"share":-1},{"share":10}])"}},
         {"add 2\u20136 paths with a positive total weight."}},
        {"split with a word for a share",
         "split",
         {{"arms", R"([{"share":"50"},{"share":50}])"}},
         {"add 2\u20136 paths with a positive total weight."}},
        {"split of broken JSON", "split", {{"arms", "[{"}}, {"add 2\u20136 paths with a positive total weight."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentencesOf(c.kind, c.config), c.expected);
    }
}

TEST(AutomationReadiness, ReplyChoices) {
    const auto button = [](const std::string& id, const std::string& title, const std::string& type = "postback",
                           const std::string& url = "") {
        return R"({"id":")" + id + R"(","title":")" + title + R"(","type":")" + type + R"(","url":")" + url + R"("})";
    };
    struct Case {
        const char* name;
        const char* kind;
        AutomationMap config;
        Sentences expected;
    };
    const std::string fourButtons =
        "[" + button("a", "A") + "," + button("b", "B") + "," + button("c", "C") + "," + button("d", "D") + "]";
    std::string fourteenReplies = "[";
    for (int i = 0; i < 14; ++i)
        fourteenReplies += (i ? "," : "") + button("r" + std::to_string(i), "R" + std::to_string(i));
    fourteenReplies += "]";
    const Case cases[] = {
        {"broken buttons and replies",
         "message",
         {{"text", "Hi"}, {"messageButtons", "[{"}, {"replyChoices", ""}},
         {"rebuild its invalid message choices.", "rebuild its invalid message choices."}},
        {"a button without url",
         "ask",
         {{"text", "Hi"}, {"messageButtons", R"([{"id":"a","title":"A","type":"postback"}])"}},
         {"rebuild its invalid message choices."}},
        {"four buttons", "message", {{"text", "Hi"}, {"messageButtons", fourButtons}}, {"use no more than 3 buttons."}},
        {"fourteen replies",
         "ask",
         {{"text", "Hi"}, {"replyChoices", fourteenReplies}},
         {"use no more than 13 quick replies."}},
        {"both kinds",
         "message",
         {{"text", "Hi"}, {"buttons", "Yes"}, {"quickReplies", "No"}},
         {"choose buttons or quick replies, not both."}},
        {"labels",
         "message",
         {{"text", "Hi"},
          {"replyChoices", "[" + button("a", " ") + "," + button("b", repeated("x", 21)) + "," +
                               button("c", repeated("\u00E9", 20)) + "]"}},
         {"each choice needs a label of 1\u201320 characters.", "each choice needs a label of 1\u201320 characters."}},
        {"labels differing in case and spaces",
         "ask",
         {{"text", "Hi"}, {"replyChoices", "[" + button("a", "Yes") + "," + button("b", " yES\\t") + "]"}},
         {"give each choice a different label."}},
        {"link buttons",
         "message",
         {{"text", "Hi"},
          {"messageButtons", "[" + button("a", "A", "web_url", "http://example.com") + "," +
                                 button("b", "B", "web_url", "https://me:pw@example.com") + "," +
                                 button("c", "C", "web_url", "https://me@example.com") + "," + "]"}},
         {"rebuild its invalid message choices."}},
        {"link button credentials",
         "image",
         {{"imageUrl", kHttpsPicture},
          {"title", "T"},
          {"messageButtons", "[" + button("a", "A", "web_url", "http://example.com") + "," +
                                 button("b", "B", "web_url", "https://me:pw@example.com") + "," +
                                 button("c", "C", "web_url", "ftp://example.com") + "]"}},
         {"enter a valid website address for the button.", "enter a valid website address for the button."}},
        {"image card lines",
         "image",
         {{"imageUrl", kHttpsPicture}, {"subtitle", repeated("s", 81)}},
         {"keep card titles and subtitles within 80 characters."}},
        {"image card needs a title with buttons",
         "image",
         {{"imageUrl", kHttpsPicture}, {"buttons", "Go"}},
         {"add a title to the image card."}},
        {"capture", "ask", {{"text", "Email?"}, {"capture", "E-mail"}}, {"choose a valid field name for the answer."}},
        {"capture email", "ask", {{"text", "Email?"}, {"capture", "email"}}, {}},
        {"reply wait", "ask", {{"text", "Hi"}, {"timeoutMinutes", "0"}}, {"enter a positive reply wait time."}},
        {"reply wait of a word",
         "message",
         {{"text", "Hi"}, {"timeoutMinutes", "a day"}},
         {"enter a positive reply wait time."}},
        {"long text without buttons", "message", {{"text", repeated("a", 700)}}, {}},
        {"long text", "message", {{"text", repeated("a", 1001)}}, {"keep the message within 1000 characters."}},
        {"long variant text",
         "ask",
         {{"text", "Hi"}, {"textB", repeated("b", 1001)}},
         {"keep the message within 1000 characters."}},
        {"text within the limit in characters", "message", {{"text", repeated("\U0001F44B\U0001F3FD", 1000)}}, {}},
        {"combining marks count once",
         "message",
         {{"text", repeated("e\u0301", 640)}, {"messageButtons", "[" + button("a", "A") + "]"}},
         {}},
        {"one character over",
         "message",
         {{"text", repeated("e\u0301", 641)}, {"messageButtons", "[" + button("a", "A") + "]"}},
         {"keep the message within 640 characters."}},
        {"emoji labels",
         "ask",
         {{"text", "Hi"}, {"replyChoices", "[" + button("a", repeated("\U0001F469\u200D\U0001F4BB", 20)) + "]"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentencesOf(c.kind, c.config), c.expected);
    }
    // The 700-character message with a button, as the automation's first step.
    const auto issues = AutomationReadiness::issues(
        triggeredBy("first_dm"),
        {step("node_a", "message", {{"text", repeated("x", 700)}, {"messageButtons", "[" + button("a", "Go") + "]"}})});
    EXPECT_EQ(messagesOf(issues), Sentences{"Step 1: keep the message within 640 characters."});
}

TEST(AutomationReadiness, GalleryButtonsAndLinks) {
    const std::string cards = R"([{"title":"One","imageUrl":"https://i.example.com/1.png","buttons":[)"
                              R"({"id":"g1","title":"","type":"postback","url":""},)"
                              R"({"id":"g2","title":"Web","type":"web_url","url":"https://u:p@example.com"},)"
                              R"({"id":"g3","title":"Bad","type":"web_url","url":"mailto:a@b.c"}]},)"
                              R"({"title":"Two","imageUrl":"https://i.example.com/2.png","buttons":[{"id":"x"}]}])";
    EXPECT_EQ(sentencesOf("gallery", {{"cards", cards}}),
              (Sentences{"gallery buttons need labels of 1\u201320 characters.",
                         "enter each gallery button\u2019s website address."}));

    // Missing targets are counted once each, wherever they are named.
    std::vector<AutomationNode> nodes{
        step("node_a", "message", {{"text", "Hi"}, {"exits", R"({"noanswer":"node_gone","choice:x":"node_b"})"}},
             "node_gone"),
        step("node_b", "tag", {{"tag", "vip"}, {"exits", R"({"a":"node_c","b":"node_d"})"}}),
        step("node_c", "stop", {{"exits", "{broken"}}, "node_a"),
    };
    nodes[1].branchId = "node_e";
    EXPECT_EQ(messagesOf(AutomationReadiness::issues(triggeredBy("first_dm"), nodes)),
              (Sentences{"Step 1: reconnect its missing next step.", "Step 2: reconnect its missing next step.",
                         "Step 2: reconnect its missing next step."}));
}

TEST(AutomationReadiness, IssuesComeOutInOrder) {
    const std::vector<AutomationNode> nodes{
        step("node_1", "image", {{"imageUrl", "http://x.example.com/a.png"}, {"buttons", "A,B,C,D"}}, "node_9"),
        step("node_2", "gallery", {{"cards", "[]"}}),
        step("node_3", "delay", {{"minutes", "-1"}}, "node_1"),
    };
    const auto issues = AutomationReadiness::issues(triggeredBy("lead_event", {{"event", "tag_added"}}), nodes);
    EXPECT_EQ(messagesOf(issues), (Sentences{
                                      "Choose the tag or stage that starts this automation.",
                                      "Step 1: use no more than 3 buttons.",
                                      "Step 1: add a title to the image card.",
                                      "Step 1: upload media or enter its HTTPS address.",
                                      "Step 1: reconnect its missing next step.",
                                      "Step 2: add 1\u201310 gallery cards.",
                                      "Step 3: enter a valid wait time.",
                                  }));
    EXPECT_EQ(issues[1].nodeId, "node_1");
    EXPECT_EQ(issues[5].nodeId, "node_2");
    EXPECT_EQ(issues[6].id(), "node_3Step 3: enter a valid wait time.");
    EXPECT_TRUE(AutomationReadiness::issues(triggeredBy("dm_keyword", {{"words", "go"}}),
                                            {step("node_1", "message", {{"text", "Hi"}})})
                    .empty());
}

TEST(AutomationReadiness, MalformedStoredJsonNeverCrashes) {
    const char* const texts[] = {"",
                                 "{",
                                 "[",
                                 "null",
                                 "42",
                                 "\"x\"",
                                 "[null]",
                                 "[[]]",
                                 "{\"a\":[}",
                                 "\xff\xfe",
                                 "[{\"share\":1e999}]",
                                 "[{\"title\":{\"deep\":[1,2,[3]]}}]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        for (const char* kind : {"message", "ask", "image", "gallery", "condition", "split"}) {
            AutomationMap config{{"text", "Hi"}, {"imageUrl", kHttpsPicture}, {"cards", text},        {"rules", text},
                                 {"arms", text}, {"messageButtons", text},    {"replyChoices", text}, {"exits", text}};
            const auto issues = AutomationReadiness::issues(triggeredBy("first_dm"), {step("node_1", kind, config)});
            for (const auto& issue : issues) EXPECT_EQ(issue.nodeId, "node_1");
        }
    }
    EXPECT_EQ(sentencesOf("gallery", {{"cards", "{"}}), Sentences{"add 1\u201310 gallery cards."});
    EXPECT_EQ(sentencesOf("condition", {{"rules", "{"}}), Sentences{"choose a condition to check."});
    EXPECT_EQ(sentencesOf("split", {{"arms", "{"}}), Sentences{"add 2\u20136 paths with a positive total weight."});
    EXPECT_EQ(sentencesOf("message", {{"text", "Hi"}, {"messageButtons", "{"}}),
              Sentences{"rebuild its invalid message choices."});
}

}  // namespace
}  // namespace tavik
