// Step summaries, card fields and the webhook state, over a real workspace
// database for the steps that look up another automation or a tracked link.
#include "core/automations/automation_summary.h"
#include "automation_store_fixture.h"
#include "core/health/health_log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavik::test {
namespace {

using Fields = AutomationSummary::CardFields;
using Links = std::vector<AutomationSummary::ResourceLink>;

AutomationNode step(std::string kind, AutomationMap config) {
    return {.id = "node_x", .kind = std::move(kind), .config = std::move(config)};
}

class AutomationSummaryTest : public AutomationStoreFixture {
protected:
    void SetUp() override {
        AutomationStoreFixture::SetUp();
        AutomationSummary::resetForTesting();
        HealthLog::shared().resetForTesting();
    }
    void TearDown() override {
        AutomationSummary::resetForTesting();
        AutomationStoreFixture::TearDown();
    }
    std::string line(const AutomationNode& node) { return AutomationSummary::line(node, store); }
    Fields fields(const AutomationNode& node) { return AutomationSummary::cardFields(node, store); }
};

TEST_F(AutomationSummaryTest, LinesFollowEachKindsWording) {
    struct Case {
        std::string kind;
        AutomationMap config;
        std::string line;
    } cases[] = {
        {"message", {}, "Nothing written yet"},
        {"message", {{"text", "Hi there"}}, "\u201CHi there\u201D"},
        {"delay", {{"until", "21:00"}, {"tz", "Europe/Paris"}, {"minutes", "5"}}, "Until 21:00 (Europe/Paris)"},
        {"delay", {{"until", "21:00"}}, "Until 21:00"},
        {"delay", {{"until", ""}, {"minutes", "90"}}, "90 minutes"},
        {"delay", {}, "60 minutes"},
        {"tag", {{"tag", "vip"}}, "Adds \u201Cvip\u201D"},
        {"untag", {{"tag", "vip"}}, "Removes \u201Cvip\u201D"},
        {"untag", {}, "No tag chosen"},
        {"image", {{"title", "Menu"}}, "No image attached"},
        {"image", {{"imageUrl", "https://x/a.png"}}, "An image"},
        {"image", {{"imageUrl", "https://x/a.png"}, {"title", "Menu"}}, "Card: Menu"},
        {"video", {{"videoUrl", "https://x/a.mp4"}}, "A video"},
        {"video", {}, "No video attached"},
        {"gallery", {}, "A swipeable gallery"},
        {"set_field", {{"field", ""}}, "Save "},
        {"set_field", {}, "Save a field"},
        {"stop", {}, "End the sequence here"},
        {"notify", {{"text", "look"}}, "Posts in #general"},
        {"ask", {{"text", "Your email?"}, {"capture", "email"}}, "Asks for their email: \u201CYour email?\u201D"},
        {"ask", {{"text", "Why?"}}, "Asks \u201CWhy?\u201D"},
        {"ask", {{"capture", "email"}}, "No question written yet"},
        {"handoff", {{"hours", "48"}}, "Waits 48h after a human's last message"},
        {"handoff", {}, "Waits 24h after a human's last message"},
        {"webhook", {}, "No address set"},
        {"webhook", {{"url", "https://hooks.example.com/in?a=1"}}, "Posts to hooks.example.com"},
        {"webhook", {{"url", "hooks example"}}, "Posts to hooks example"},
        {"split", {{"arms", R"([{"share":70},{"share":30}])"}}, "70% / 30%"},
        {"split", {}, "50% / 50%"},
        {"condition", {{"field", "has_tag"}, {"value", "vip"}}, "Only if they have the tag \u201Cvip\u201D"},
        {"condition", {{"field", "replied"}, {"value", "x"}}, "Only if they replied"},
        {"condition", {{"field", "xyz"}}, "Only if something"},
        {"condition", {{"rules", R"([{"field":"replied","value":""}])"}}, "Nothing chosen yet"},
        {"voice", {}, "An audio file, hosted once and sent as a voice note."},
        {"teleport", {{"text", "x"}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(line(step(c.kind, c.config)), c.line) << c.kind;
}

TEST_F(AutomationSummaryTest, CardFieldsCarryTypedValuesAndFallbacks) {
    struct Case {
        std::string kind;
        AutomationMap config;
        Fields fields;
    } cases[] = {
        {"delay",
         {{"until", " 21:00 "}, {"tz", "Europe/Paris"}, {"minutes", "5000"}},
         {{"minutes", std::int64_t(5000)}, {"until", "21:00"}, {"tz", "Europe/Paris"}, {"crossesWindow", false}}},
        {"delay",
         {{"minutes", " 1441 "}},
         {{"minutes", std::int64_t(1441)}, {"until", ""}, {"tz", ""}, {"crossesWindow", true}}},
        {"delay",
         {{"minutes", "1440"}},
         {{"minutes", std::int64_t(1440)}, {"until", ""}, {"tz", ""}, {"crossesWindow", false}}},
        {"delay",
         {{"minutes", "soon"}},
         {{"minutes", std::int64_t(60)}, {"until", ""}, {"tz", ""}, {"crossesWindow", false}}},
        {"handoff", {{"hours", "48"}}, {{"hours", std::int64_t(24)}, {"hoursAsked", std::int64_t(48)}}},
        {"handoff", {{"hours", "0"}}, {{"hours", std::int64_t(1)}, {"hoursAsked", std::int64_t(0)}}},
        {"handoff", {{"hours", "+6"}}, {{"hours", std::int64_t(6)}, {"hoursAsked", std::int64_t(6)}}},
        {"voice", {{"audioUrl", " "}, {"seconds", "12"}}, {{"seconds", std::int64_t(12)}, {"hasAudio", false}}},
        {"ask", {{"capture", " email "}}, {{"capture", "email"}, {"timeoutMinutes", std::int64_t(1440)}}},
        {"tag", {{"tag", " vip\t"}}, {{"tag", "vip"}}},
        {"notify", {{"text", " hey "}, {"notifyVia", " ALERT "}}, {{"notifyText", "hey"}, {"notifyVia", "alert"}}},
        {"image",
         {{"imageUrl", "https://x/a.png"}, {"title", "Menu"}, {"buttons", "Book, Later"}},
         {{"imageUrl", "https://x/a.png"},
          {"imageTitle", "Menu"},
          {"imageSubtitle", ""},
          {"imageButtons", std::vector<std::string>{"Book", "Later"}}}},
        {"webhook",
         {{"url", " https://10.1.2.3/hook "}, {"secret", "s"}},
         {{"host", "10.1.2.3"}, {"url", "https://10.1.2.3/hook"}, {"hasSecret", true}, {"webhookState", "blocked"}}},
        {"webhook", {}, {{"host", ""}, {"url", ""}, {"hasSecret", false}, {"webhookState", "unset"}}},
        {"condition",
         {{"rules", R"([{"field":"has_tag","value":"vip"},{"field":"replied","value":"x"},{"field":"odd"}])"}},
         {{"rules", std::vector<AutomationMap>{{{"name", "they have the tag"}, {"value", "vip"}},
                                               {{"name", "they replied"}, {"value", ""}},
                                               {{"name", "odd"}, {"value", ""}}}}}},
        {"split", {{"arms", R"([{"share":33.9},{"share":66}])"}}, {{"arms", std::vector<std::int64_t>{33, 66}}}},
        {"message", {{"text", "Hi"}}, {}},
        {"stop", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(fields(step(c.kind, c.config)), c.fields) << c.kind;
}

TEST_F(AutomationSummaryTest, GotoNamesAnyStoredAutomationArchivedOnesIncluded) {
    const auto target = store.create("Welcome", "first_dm", {});
    const auto unnamedTarget = store.create("Old", "first_dm", {});
    ASSERT_TRUE(target && unnamedTarget);
    ASSERT_TRUE(store.archive(*target, true));
    sql("UPDATE automations SET name = '' WHERE id = '" + *unnamedTarget + "'");

    EXPECT_EQ(line(step("goto", {{"automationId", *target}})), "Goes to Welcome");
    EXPECT_EQ(fields(step("goto", {{"automationId", " " + *target + " "}})), (Fields{{"gotoName", "Welcome"}}));
    // The line takes the id as stored; the card trims it.
    EXPECT_EQ(line(step("goto", {{"automationId", " " + *target}})), "No automation chosen");
    EXPECT_EQ(line(step("goto", {{"automationId", *unnamedTarget}})), "No automation chosen");
    EXPECT_EQ(line(step("goto", {{"automationId", "auto_gone"}})), "No automation chosen");
    EXPECT_EQ(fields(step("goto", {{"automationId", "auto_gone"}})), (Fields{{"gotoName", ""}}));

    // A board build reads both lists once and gets the same answers.
    const auto sources = AutomationSummary::read(store);
    EXPECT_EQ(AutomationSummary::line(step("goto", {{"automationId", *target}}), sources), "Goes to Welcome");
}

TEST_F(AutomationSummaryTest, ResourceStepsShowTheInstalledLinkOrNothingOnceItIsArchived) {
    struct StoredLink {
        AutomationSummary::ResourceLink link;
        bool archived;
    };
    std::vector<StoredLink> stored = {
        {{"lnk_guide", "Guide", "https://x.com/guide", "Guide", "", "og.png", ""}, false},
        {{"lnk_call", "Book a call", "https://x.com/call", "Calendar", "", "og.png", "bg.png"}, false},
        {{"lnk_desc", "Deck", "https://x.com/deck", "", "The whole deck", "", ""}, false},
        {{"lnk_old", "Old offer", "https://x.com/old", "", "gone", "", ""}, true},
    };
    // Like the links store: only links that are not archived.
    AutomationSummary::installResources([&] {
        Links out;
        for (const auto& s : stored)
            if (!s.archived) out.push_back(s.link);
        return out;
    });

    EXPECT_EQ(line(step("resource", {{"linkId", "lnk_guide"}})), "Sends Guide");
    // A preview title equal to the label says nothing new: the address does.
    EXPECT_EQ(fields(step("resource", {{"linkId", " lnk_guide "}})),
              (Fields{{"resourceName", "Guide"}, {"resourceDesc", "https://x.com/guide"}, {"resourceArt", "og.png"}}));
    EXPECT_EQ(fields(step("resource", {{"linkId", "lnk_call"}})),
              (Fields{{"resourceName", "Book a call"}, {"resourceDesc", "Calendar"}, {"resourceArt", "bg.png"}}));
    EXPECT_EQ(fields(step("resource", {{"linkId", "lnk_desc"}})),
              (Fields{{"resourceName", "Deck"}, {"resourceDesc", "The whole deck"}, {"resourceArt", ""}}));

    const Fields none{{"resourceName", ""}, {"resourceDesc", ""}, {"resourceArt", ""}};
    EXPECT_EQ(line(step("resource", {{"linkId", "lnk_old"}})), "No resource chosen");
    EXPECT_EQ(fields(step("resource", {{"linkId", "lnk_old"}})), none);
    stored[0].archived = true;
    EXPECT_EQ(line(step("resource", {{"linkId", "lnk_guide"}})), "No resource chosen");
    EXPECT_EQ(fields(step("resource", {{"linkId", "lnk_guide"}})), none);
}

TEST_F(AutomationSummaryTest, WithoutALinksStoreResourceStepsAreEmptyAndTheHealthLogSaysWhyOnce) {
    EXPECT_EQ(line(step("resource", {{"linkId", "lnk_guide"}})), "No resource chosen");
    EXPECT_EQ(fields(step("resource", {{"linkId", "lnk_guide"}})),
              (Fields{{"resourceName", ""}, {"resourceDesc", ""}, {"resourceArt", ""}}));
    const auto notes = HealthLog::shared().entries();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const auto& e) { return e.message == AutomationSummary::kNoLinksNote; }),
              1);
}

TEST(AutomationWebhookState, JudgesTheAddressWithoutLookingTheNameUp) {
    struct Case {
        std::string url;
        std::string state;
    } cases[] = {
        {"", "unset"},
        {"   \t ", "unset"},
        {"https://hooks.example.com/in", "ok"},
        {"  https://hooks.example.com/in  ", "ok"},
        {"HTTPS://Hooks.Example.com/in", "ok"},
        {"http://hooks.example.com/in", "blocked"},
        {"hooks.example.com/in", "blocked"},
        {"https://", "blocked"},
        {"mailto:hooks@example.com", "blocked"},
        {"not an address", "blocked"},
        {"https://10.1.2.3/", "blocked"},
        {"https://172.20.0.1/", "blocked"},
        {"https://192.168.1.5/", "blocked"},
        {"https://169.254.169.254/latest/meta-data", "blocked"},
        {"https://127.0.0.1:8443/", "blocked"},
        {"https://0.0.0.0/", "blocked"},
        {"https://printer.local/", "blocked"},
        {"https://api.internal/", "blocked"},
        {"https://localhost/", "blocked"},
        {"https://LOCALHOST./", "blocked"},
        {"https://172.32.0.1/", "ok"},
        {"https://172.15.0.1/", "ok"},
        {"https://11.0.0.1/", "ok"},
        {"https://[2606:4700::1111]/", "ok"},
        // Numeric hosts in every form the resolver accepts are read as the
        // address they are.
        {"https://[::1]/", "blocked"},
        {"https://[fd00::1]/", "blocked"},
        {"https://[fe80::1]/", "blocked"},
        {"https://[::ffff:127.0.0.1]/", "blocked"},
        {"https://[::ffff:10.0.0.1]/", "blocked"},
        {"https://127.1/", "blocked"},
        {"https://2130706433/", "blocked"},
        {"https://0x7f.1/", "blocked"},
        {"https://0177.0.0.1/", "blocked"},
        {"https://100.64.0.1/", "blocked"},
        {"https://134744072/", "ok"},  // 8.8.8.8
    };
    for (const auto& c : cases) EXPECT_EQ(AutomationSummary::webhookState(c.url), c.state) << c.url;
}

}  // namespace
}  // namespace tavik::test
