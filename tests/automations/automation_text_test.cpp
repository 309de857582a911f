// Name placeholders, entry points and the readable copy of a sent message.
#include "core/automations/automation_text.h"
#include "core/automations/automation_sent_content.h"
#include "core/automations/automation_sync.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik::test {
namespace {

using Json = nlohmann::json;

TEST(AutomationFill, ReplacesEachPlaceholderExactlyAsWritten) {
    struct Case {
        std::string text, name, filled;
    } cases[] = {
        {"Hi {{first_name}}!", "Ana Maria Lopez", "Hi Ana!"},
        {"Hi {{first_name}}!", "  Ana", "Hi Ana!"},
        {"{{full_name}}|{{name}}|{name}|{first}", "Ana Lopez", "Ana Lopez|Ana Lopez|Ana Lopez|Ana"},
        {"{first} and {first}", "Ana Lopez", "Ana and Ana"},
        {"Hi {first}", "", "Hi "},
        {"Hi {first}", "   ", "Hi    "},
        {"{{NAME}} { first } {{ name }}", "Ana", "{{NAME}} { first } {{ name }}"},
        // {first} inside the braces is replaced; the outer braces stay.
        {"{{first}}", "Ana Lopez", "{Ana}"},
        // Only the space separates names.
        {"Hi {first}", "Ana\tLopez", "Hi Ana\tLopez"},
        // A name holding a later placeholder is expanded by that later step,
        // never by its own.
        {"{{name}}", "Bo {first}", "Bo Bo"},
        {"{first}", "{first} x", "{first}"},
    };
    for (const auto& c : cases) EXPECT_EQ(AutomationEngine::fill(c.text, c.name), c.filled) << c.text;
}

TEST(AutomationEntryPointJson, RoundTripsAndKeepsAbsentApartFromEmpty) {
    AutomationEntryPoint fresh;
    EXPECT_EQ(fresh.id.size(), 36u);
    EXPECT_EQ(fresh.id, Json(fresh.id).get<std::string>());
    EXPECT_EQ(fresh.id.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_NE(AutomationEntryPoint{}.id, fresh.id);
    EXPECT_EQ(fresh.type, "postback");

    const Json bare = AutomationEntryPoint{"e1", "Prices", "postback", std::nullopt, std::nullopt};
    EXPECT_EQ(bare, (Json{{"id", "e1"}, {"title", "Prices"}, {"type", "postback"}}));

    const AutomationEntryPoint empty{"e2", "", "web_url", "", ""};
    const Json written = empty;
    EXPECT_TRUE(written.contains("automationId"));
    EXPECT_EQ(written["url"], "");
    EXPECT_EQ(written.get<AutomationEntryPoint>(), empty);

    const AutomationEntryPoint full{"e3", "Book", "postback", "auto_1", std::nullopt};
    EXPECT_EQ(Json(full).get<AutomationEntryPoint>(), full);

    const auto read =
        Json::parse(R"({"id":"e4","title":"T","type":"postback","automationId":null})").get<AutomationEntryPoint>();
    EXPECT_EQ(read.automationId, std::nullopt);
    EXPECT_EQ(read.url, std::nullopt);
}

TEST(AutomationEntryPointJson, ReadingFailsWithoutARequiredStringMember) {
    for (const char* text : {R"({"id":"e","title":"T"})", R"({"id":"e","type":"postback"})",
                             R"({"title":"T","type":"postback"})", R"({"id":1,"title":"T","type":"postback"})",
                             R"({"id":"e","title":"T","type":"postback","url":5})", R"([])"}) {
        EXPECT_THROW(Json::parse(text).get<AutomationEntryPoint>(), Json::type_error) << text;
    }
}

TEST(AutomationSentContentTest, KindMediaAndReadableLines) {
    struct Case {
        const char* meta;
        std::string kind, media, text;
    } cases[] = {
        {R"({"text":"Hi","buttons":["Book","Later"]})", "text", "", "Hi\n[button: Book]\n[button: Later]"},
        {R"({"audioUrl":"https://a/v.m4a","imageUrl":"https://a/p.png"})", "voice", "https://a/v.m4a", ""},
        {R"({"videoUrl":"https://a/v.mp4","imageUrl":"https://a/p.png","text":" Look "})", "video", "https://a/v.mp4",
         "Look"},
        {R"({"imageUrl":"https://a/p.png","title":"Menu","subtitle":"Today"})", "image", "https://a/p.png",
         "Menu\nToday"},
        {R"({"audioUrl":"","imageUrl":"https://a/p.png"})", "image", "https://a/p.png", ""},
        // A number, an object without a title, a title that is not text: skipped.
        // An empty title is still a line.
        {R"({"buttons":[7,{"url":"x"},{"title":3},{"title":"Go"},""],"quickReplies":[{"title":"Yes"},"No"]})", "text",
         "", "[button: Go]\n[button: ]\n[reply: Yes]\n[reply: No]"},
        {R"({"elements":[{"title":"A","subtitle":"a","buttons":["Buy"]},{"title":"B","image_url":"https://a/b.png"}]})",
         "text", "", "A\na\n[button: Buy]\nB"},
        {R"({"elements":[{"title":"A","image_url":"https://a/a.png"}]})", "image", "https://a/a.png", "A"},
        {R"({"text":" \n \n","title":"\tT\n"})", "text", "", "T"},
        {R"({"text":5,"audioUrl":true,"buttons":"Book","elements":{"title":"x"}})", "text", "", ""},
        {R"({})", "text", "", ""},
        {R"([1,2])", "text", "", ""},
    };
    for (const auto& c : cases) {
        const AutomationSentContent content(Json::parse(c.meta));
        EXPECT_EQ(content.kind, c.kind) << c.meta;
        EXPECT_EQ(content.media, c.media) << c.meta;
        EXPECT_EQ(content.text, c.text) << c.meta;
    }
}

}  // namespace
}  // namespace tavik::test
