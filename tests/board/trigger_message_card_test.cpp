// What the trigger card and the message cards say and where their controls
// sit: trigger titles by kind, the keyword chip and add row wording, the
// message title, figures, click-through chips, the lines of the message
// within the height the card was made for, and the clickable regions.
#include "core/board/message_card.h"
#include "core/board/trigger_card.h"

#include "core/board/step_card_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

// Every byte is 7 points wide, "…" as a whole 7.
class ByteMeasurer : public TextMeasurer {
public:
    double width(std::string_view text) const override {
        double w = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, kEllipsis.size()) == kEllipsis) i += kEllipsis.size() - 1;
            w += 7;
        }
        return w;
    }
};

TEST(TriggerCardTest, TitleAndSubtitleFollowTheKind) {
    struct Case {
        json data;
        std::string title, subtitle;
    };
    for (const auto& c : std::vector<Case>{
             {json::object(), "Something happens", ""},
             {{{"text", "Lead books a call"}, {"title", "Calendar"}}, "Lead books a call", "Calendar"},
             {{{"triggerKind", "comment"}, {"text", "ignored"}},
              "User comments on your Post or Reel",
              "Post or Reel Comments"},
             {{{"triggerKind", "dm_keyword"}}, "User sends you a DM", "DM Keywords"},
             {{{"triggerKind", "first_dm"}}, "User messages you for the first time", "First Message"},
             {{{"triggerKind", "story_reply"}}, "User replies to your Story", "Story Replies"},
             {{{"triggerKind", "story_mention"}}, "User mentions you in a Story", "Story Mentions"},
             {{{"triggerKind", "fallback"}}, "Any DM no other rule took", "Default Reply"},
             {{{"triggerKind", "broadcast"}, {"text", "Spring sale"}}, "Sent by hand to an audience", "Spring sale"},
             {{{"triggerKind", "broadcast"}}, "Sent by hand to an audience", "Broadcast"},
             {{{"triggerKind", "schedule"}, {"text", "Mondays 9:00"}}, "Runs on a schedule", "Mondays 9:00"},
             {{{"triggerKind", "schedule"}, {"text", 9}}, "Runs on a schedule", "Schedule"},
             // Kinds compare exactly: a capital letter is an unknown kind.
             {{{"triggerKind", "Comment"}, {"text", "Own words"}}, "Own words", ""},
             {{{"triggerKind", 3}, {"text", json::array()}, {"title", false}}, "Something happens", ""},
         }) {
        SCOPED_TRACE(c.data.dump());
        EXPECT_EQ(TriggerCard::heading(c.data), (TriggerCard::Heading{c.title, c.subtitle}));
    }
}

TEST(TriggerCardTest, KeywordChipAndAddRowWording) {
    struct Words {
        json words;
        std::optional<std::string> label;
    };
    for (const auto& c : std::vector<Words>{{"price", "\u201Cprice\u201D"},
                                            {" \t price list  ", "\u201Cprice list\u201D"},
                                            {"   \t ", std::nullopt},
                                            {"\nprice", "\u201C\nprice\u201D"},  // line breaks stay
                                            {"", std::nullopt},
                                            {42, std::nullopt}}) {
        SCOPED_TRACE(c.words.dump());
        EXPECT_EQ(TriggerCard::keywordLabel({{"words", c.words}}), c.label);
    }

    struct More {
        json count;
        std::string label;
    };
    for (const auto& c : std::vector<More>{{nullptr, "New Trigger"},
                                           {0, "New Trigger"},
                                           {-2, "New Trigger"},
                                           {1.5, "New Trigger"},
                                           {"3", "New Trigger"},
                                           {1, "1 more trigger \u00B7 Add another"},
                                           {3, "3 more triggers \u00B7 Add another"}}) {
        SCOPED_TRACE(c.count.dump());
        EXPECT_EQ(TriggerCard::addLabel({{"moreCount", c.count}}), c.label);
    }
}

TEST(TriggerCardTest, TheBoardsTriggerCardPlacesItsPortLabelAndAddRow) {
    constexpr double w = 400, h = 280;
    EXPECT_DOUBLE_EQ(TriggerCard::portX(w), 388);
    EXPECT_DOUBLE_EQ(TriggerCard::portY(h), 250);
    EXPECT_DOUBLE_EQ(TriggerCard::thenBaseline(h), 255);
    const CardRect box = TriggerCard::addBox(w);
    EXPECT_DOUBLE_EQ(box.y, 198.5);
    EXPECT_DOUBLE_EQ(box.y + box.h, 242.5);
    EXPECT_EQ(TriggerCard::addHit(w), (CardRect{24, 198, 352, 45}));
    // The chip keeps its right edge and grows to the left.
    EXPECT_EQ(TriggerCard::keywordChip(w, 50), (CardRect{292, 137, 72, 36}));
    EXPECT_EQ(TriggerCard::keywordChip(w, 120), (CardRect{222, 137, 142, 36}));
}

TEST(MessageCardTest, TitleNumbersTheStepFromOne) {
    struct Case {
        json data;
        std::string title;
    };
    for (const auto& c : std::vector<Case>{{{{"kind", "ask"}, {"index", 2}}, "Ask a Question #2"},
                                           {{{"kind", "ask"}, {"index", 0}}, "Ask a Question"},
                                           {{{"kind", "ask"}, {"index", -1}}, "Ask a Question"},
                                           {{{"kind", "ask"}}, "Ask a Question"},
                                           {{{"kind", "message"}, {"index", 1}}, "Send Message #1"},
                                           {{{"kind", "message"}, {"index", "4"}}, "Send Message"}}) {
        SCOPED_TRACE(c.data.dump());
        EXPECT_EQ(MessageCard::title(c.data), c.title);
    }
    EXPECT_EQ(MessageCard::description({{"kind", "ask"}}), "A question that waits for an answer");
    EXPECT_EQ(MessageCard::description({{"kind", "message"}}), "Text with buttons or quick replies");
}

TEST(MessageCardTest, FiguresChipsAndButtonsReadTheirListsDefensively) {
    EXPECT_EQ(MessageCard::stats(json::object()), (std::array<long long, 4>{0, 0, 0, 0}));
    EXPECT_EQ(MessageCard::stats({{"stats", {3, 1}}}), (std::array<long long, 4>{3, 1, 0, 0}));
    EXPECT_EQ(MessageCard::stats({{"stats", {5, "2", 1.5, 4}}}), (std::array<long long, 4>{5, 0, 0, 4}));
    EXPECT_EQ(MessageCard::stats({{"stats", "3"}}), (std::array<long long, 4>{0, 0, 0, 0}));

    // The four columns share the width between 18 and w − 18.
    EXPECT_DOUBLE_EQ(MessageCard::figureX(340, 0), 18 + 304.0 / 8);
    EXPECT_DOUBLE_EQ(MessageCard::figureX(340, 3), 340 - 18 - 304.0 / 8);

    const json sent8{{"stats", {8}}, {"replyTaps", {1, 4}}};
    EXPECT_EQ(MessageCard::ctrLabel(sent8, 0), "CTR 13%");  // 12.5 rounds up
    EXPECT_EQ(MessageCard::ctrLabel(sent8, 1), "CTR 50%");
    EXPECT_EQ(MessageCard::ctrLabel(sent8, 2), "CTR 0%");  // more rows than taps
    EXPECT_EQ(MessageCard::ctrLabel({{"replyTaps", {1}}}, 0), "CTR \u2014");

    const json buttons{{"buttonCount", 2}};
    EXPECT_TRUE(MessageCard::isButton(buttons, 0));
    EXPECT_TRUE(MessageCard::isButton(buttons, 1));
    EXPECT_FALSE(MessageCard::isButton(buttons, 2));
    EXPECT_FALSE(MessageCard::isButton({{"buttonCount", "2"}}, 0));
}

std::vector<std::string> textsOf(const MessageCard::Text& text) {
    std::vector<std::string> out;
    for (const auto& line : text.lines) out.push_back(line.text);
    return out;
}

MessageCard::Text linesFor(const json& data) {
    return MessageCard::textLines(ByteMeasurer(), data, StepCardGeometry::messageMetrics(data, 340));
}

TEST(MessageCardTest, TheMessageKeepsToTheLinesTheCardWasMadeFor) {
    // Seven short paragraphs: the card holds six.
    const json seven{{"kind", "message"}, {"message", "one\ntwo\nthree\nfour\nfive\nsix\nseven"}};
    const auto shown = linesFor(seven);
    EXPECT_EQ(textsOf(shown), (std::vector<std::string>{"one", "two", "three", "four", "five", "six"}));
    EXPECT_FALSE(shown.placeholder);
    const auto metrics = StepCardGeometry::messageMetrics(seven, 340);
    for (std::size_t i = 0; i < shown.lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(shown.lines[i].x, metrics.bubble.x + 14);
        EXPECT_DOUBLE_EQ(shown.lines[i].baseline, metrics.textTop + 13.5 + 19.0 * static_cast<double>(i));
    }

    // A paragraph of 100 characters may take three lines; with words of 20
    // (one a line, the bubble being 40 bytes wide here) it needs five, so
    // the third ends in an ellipsis.
    std::string words;
    for (int i = 0; i < 4; ++i) words += std::string(20, 'a') + " ";
    words += std::string(16, 'b');
    ASSERT_EQ(words.size(), 100u);
    const auto paragraph = linesFor({{"message", words}});
    ASSERT_EQ(paragraph.lines.size(), 3u);
    EXPECT_TRUE(paragraph.lines[2].text.ends_with("\u2026"));

    // Empty paragraphs keep their place without being drawn.
    const auto gaps = linesFor({{"message", "top\n\nbottom"}});
    ASSERT_EQ(gaps.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(gaps.lines[1].baseline - gaps.lines[0].baseline, 38);

    // Only white space, once something was sent: the quiet placeholder.
    const auto blank = linesFor({{"message", " \n\t "}, {"stats", {3}}});
    EXPECT_TRUE(blank.placeholder);
    EXPECT_EQ(textsOf(blank), (std::vector<std::string>{"Nothing written yet"}));
}

TEST(MessageCardTest, ClicksReachTheMoreButtonAndOnAWrittenCardTheBubbleAndReplyRows) {
    const json blank{{"kind", "message"}, {"portKeys", {"reply:0", "next"}}};
    EXPECT_EQ(MessageCard::hits(blank, 340), (std::vector<CardHit>{{{293, 21, 31, 31}, "more"}}));

    const json written{{"kind", "message"},
                       {"message", "Pick one"},
                       {"portKeys", {"reply:0", "choice:1", "next"}},
                       {"ports", {"Yes", "No", "Next step"}}};
    const auto metrics = StepCardGeometry::messageMetrics(written, 340);
    ASSERT_EQ(metrics.replyRows.size(), 2u);
    std::vector<CardHit> expected{{{293, 21, 31, 31}, "more"}, {metrics.bubble, "open"}};
    for (const auto& row : metrics.replyRows) expected.push_back({{row.x, row.y, 340 - 66 - row.x, row.h}, "open"});
    EXPECT_EQ(MessageCard::hits(written, 340), expected);
    // Too narrow for the chip: the row keeps no clickable width, never less.
    for (const auto& hit : MessageCard::hits(written, 60)) EXPECT_GE(hit.rect.w, 0) << hit.key;
}

}  // namespace
}  // namespace tavik::test
