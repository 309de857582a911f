// The note card's rules without a painter: title and body split, the meta
// line's words and ages on a manual clock, what the data makes of the
// header, footer, tag and pill, the aurora sizes at two widths and where the
// text lines land.
#include "core/board/note_card.h"

#include "core/board/ask_face.h"
#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik::test {
namespace {

using nlohmann::json;

// Every byte is `each` points wide, so a line's width is easy to reckon.
class NoteByteMeasurer : public TextMeasurer {
public:
    explicit NoteByteMeasurer(double each) : each_(each) {}
    double width(std::string_view text) const override { return each_ * static_cast<double>(text.size()); }

private:
    double each_;
};

std::string noteMonthDayStub(double at) { return "MD(" + std::to_string(static_cast<long long>(at)) + ")"; }

TEST(NoteCardTest, SplitsTitleAtTheFirstLineBreakAfterLeadingSpace) {
    struct Case {
        std::string text, title, body;
    };
    const Case cases[] = {
        {"Plan\nCall Anna", "Plan", "Call Anna"},
        {"no newline at all", "", "no newline at all"},
        {"  \t Plan \n\n Call Anna \n", "Plan", "Call Anna"},
        // A leading line break ends the title at once: all is body.
        {"\nonly body", "", "only body"},
        {"", "", ""},
        {"Title\n", "Title", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(noteSplit(c.text), (NoteParts{c.title, c.body})) << c.text;
    }
    EXPECT_EQ(noteTitleEnd("  Plan\nx"), 6u);
    EXPECT_EQ(noteTitleEnd("no newline"), 0u);
}

TEST(NoteCardTest, MetaLineCountsWordsOrTellsTheAge) {
    ManualClock clock(1'800'000'000.0);
    const double now = clock.now();
    struct Case {
        json data;
        std::size_t words;
        std::string expected;
    };
    const Case cases[] = {
        {json::object(), 0, "Empty"},
        {json::object(), 1, "1 word"},
        {json::object(), 7, "7 words"},
        {{{"updatedAt", now - 30}}, 4, "Edited just now"},
        // A stamp key means an age, never a word count.
        {{{"createdAt", now - 3 * 3600}}, 12, "Added 3h ago"},
        {{{"createdAt", now - 59.9}}, 0, "Added just now"},
        {{{"updatedAt", now - 5 * 60 - 59}}, 0, "Edited 5m ago"},
        {{{"updatedAt", now - 86'400 * 6 - 1}}, 0, "Edited 6d ago"},
        {{{"updatedAt", now + 5'000}}, 0, "Edited just now"},
        {{{"createdAt", now - 604'799}}, 0, "Added 6d ago"},
        {{{"createdAt", now - 604'800}}, 0, "Added MD(" + std::to_string(1'800'000'000 - 604'800) + ")"},
        // "updatedAt" of the wrong type still says Edited; the age then comes from createdAt.
        {{{"updatedAt", "yesterday"}, {"createdAt", now - 120}}, 0, "Edited 2m ago"},
        {{{"updatedAt", nullptr}}, 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(noteMetaLine(c.data, c.words, clock, noteMonthDayStub), c.expected) << c.data;
}

TEST(NoteCardTest, WordsAreRunsBetweenSpacesAndLineBreaks) {
    EXPECT_EQ(noteWordCount(""), 0u);
    EXPECT_EQ(noteWordCount("one"), 1u);
    EXPECT_EQ(noteWordCount("  two   words\n\nthree"), 3u);
    EXPECT_EQ(noteWordCount("tab\tjoined"), 1u);
}

TEST(NoteCardTest, DataChoosesHeaderTagFooterAndPill) {
    const json plain = {{"text", "hi"}};
    const json asking = {{"assembled", true}, {"assembledKind", "question"}};
    const json cited = {{"assembled", true}, {"assembledCite", std::string(50, 'x')}, {"assembledWeakest", true}};
    const json overruledPlain = {{"overruled", "Not so"}, {"assembledWeakest", true}};
    const json evidence = {{"assembled", true}, {"evidenceKey", nullptr}, {"evidenceAt", 1'700'000'000}};
    const json wrongTypes = {{"assembled", "yes"}, {"overruled", 3}, {"evidenceChip", 7}};

    EXPECT_FALSE(noteHeader(plain));
    EXPECT_EQ(noteCornerTag(plain), "NOTE");
    EXPECT_FALSE(noteHasPill(plain));

    EXPECT_EQ(noteCornerTag(asking), "ASKING");
    EXPECT_EQ(assembledFooterFact(asking), "No evidence \u2014 a question");
    EXPECT_EQ(noteHeader(asking), (NoteHeader{"\u25C8", "Tavik assembled this", NoteTone::plain, std::nullopt}));
    EXPECT_TRUE(noteHasPill(asking));

    EXPECT_EQ(noteCornerTag(cited), "BRAIN");
    EXPECT_EQ(assembledFooterFact(cited), std::string(38, 'x'));
    EXPECT_EQ(noteHeader(cited),
              (NoteHeader{"\u25C8", "Tavik \u00B7 thinnest link", NoteTone::amber, NoteTone::amber}));

    // Weakest is the assistant's mark: on the user's own note it counts for nothing.
    EXPECT_EQ(noteHeader(overruledPlain), (NoteHeader{"\u25C8", "You overruled this", NoteTone::red, NoteTone::red}));
    EXPECT_FALSE(noteHasPill(overruledPlain));

    EXPECT_EQ(noteHeader(evidence), (NoteHeader{"\u275D", "Your own words", NoteTone::plain, std::nullopt}));
    EXPECT_EQ(noteCornerTag(evidence), "EVIDENCE");
    EXPECT_FALSE(noteHasPill(evidence));
    EXPECT_EQ(evidenceFooter(evidence, noteMonthDayStub), "EVIDENCE \u00B7 MD(1700000000)");
    EXPECT_EQ(evidenceFooter({{"evidenceKey", 1}, {"evidenceChip", "CALL"}}, noteMonthDayStub), "CALL");

    EXPECT_FALSE(isAssembledNote(wrongTypes));
    EXPECT_FALSE(overruledHeader(wrongTypes));
    EXPECT_FALSE(noteHeader(wrongTypes));
    EXPECT_FALSE(noteHeader(json::array()));
    EXPECT_EQ(noteText(json{{"text", 5}}), "");
}

TEST(NoteCardTest, CitationIsCutAtWholeCharacters) {
    // 37 letters and then a flag: the 38th character is the whole flag.
    const std::string cite = std::string(37, 'a') + "\U0001F1F3\U0001F1F4" + "tail";
    EXPECT_EQ(assembledFooterFact({{"assembledCite", cite}}), std::string(37, 'a') + "\U0001F1F3\U0001F1F4");
}

TEST(NoteCardTest, AuroraSizesFollowTheCardWidth) {
    struct Case {
        double w, pad, notchW, title, body;
    };
    for (const Case& c :
         {Case{150, 18, 69, 16, 12.5}, Case{300, 26.4, 102, 19.5, 14.1}, Case{500, 34, 170, 22, 15.5}}) {
        const AuroraMetrics m = auroraMetrics(c.w, 200);
        EXPECT_NEAR(m.pad, c.pad, 1e-9) << c.w;
        EXPECT_NEAR(m.notchW, c.notchW, 1e-9) << c.w;
        EXPECT_NEAR(m.titleSize, c.title, 1e-9) << c.w;
        EXPECT_NEAR(m.bodySize, c.body, 1e-9) << c.w;
        EXPECT_NEAR(m.textWidth, c.w - 2 * c.pad, 1e-9);
    }
    EXPECT_DOUBLE_EQ(auroraMetrics(300, 200).radius, 24);
    EXPECT_DOUBLE_EQ(auroraMetrics(30, 40).radius, 15);
}

TEST(NoteCardTest, AuroraTextLinesSitWhereTheFaceSaysAndStopAboveTheFooter) {
    const NoteByteMeasurer m(6);
    const double w = 300, h = 240;
    const AuroraMetrics a = auroraMetrics(w, h);

    // No newline: no title line, yet the body starts one title line lower.
    const auto bodyOnly = auroraNoteText({{"text", "one line"}}, w, h, m, m);
    EXPECT_TRUE(bodyOnly.title.empty());
    ASSERT_EQ(bodyOnly.body.size(), 1u);
    EXPECT_NEAR(bodyOnly.body[0].baseline, std::max(a.pad, 37.0) + a.bodySize + a.titleLine, 1e-9);

    // With a header the first baseline moves to pad + 41; the body follows
    // the title by 11 more points.
    const auto titled = auroraNoteText({{"text", "Plan\nCall Anna"}, {"overruled", "No"}}, w, h, m, m);
    ASSERT_EQ(titled.title.size(), 1u);
    EXPECT_NEAR(titled.title[0].baseline, a.pad + 41 + a.titleSize, 1e-9);
    ASSERT_EQ(titled.body.size(), 1u);
    EXPECT_NEAR(titled.body[0].baseline, a.pad + 41 + a.titleSize + a.titleLine + 11, 1e-9);

    // A long body is cut to the lines that end above the footer band.
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word ";
    const auto longBody = auroraNoteText({{"text", words}, {"assembled", true}}, w, h, m, m);
    ASSERT_FALSE(longBody.body.empty());
    EXPECT_LE(longBody.body.back().baseline, h - kNoteFooterBand - 10 + a.bodySize + 1e-9);
    EXPECT_NE(longBody.body.back().text.find("\u2026"), std::string::npos);

    // Blank text shows both prompts; a blank being edited shows nothing.
    const auto prompts = auroraNoteText({{"text", " \n "}}, w, h, m, m);
    EXPECT_TRUE(prompts.placeholder);
    ASSERT_EQ(prompts.title.size(), 1u);
    EXPECT_EQ(prompts.title[0].text, kAuroraTitlePlaceholder);
    EXPECT_NEAR(prompts.body.at(0).baseline, std::max(a.pad, 37.0) + a.titleSize + a.titleLine + 7, 1e-9);
    EXPECT_TRUE(auroraNoteText({{"text", "kept"}, {"editingBlank", true}}, w, h, m, m).body.empty());
}

TEST(NoteCardTest, ClassicLinesFitTheEditorsHeight) {
    const NoteByteMeasurer m(6);
    std::string words;
    for (int i = 0; i < 100; ++i) words += "word ";
    const auto fit = classicNoteText({{"text", words}}, 240, 140, m);
    // (140 − 30) / 21.6 = 5.09: five lines at 21.6 apart from 44.5.
    ASSERT_EQ(fit.lines.size(), 5u);
    EXPECT_DOUBLE_EQ(fit.lines[4].baseline, 44.5 + 4 * 21.6);
    EXPECT_DOUBLE_EQ(fit.lines[0].x, 33);
    // The inline editor's own "h" wins over the node's.
    EXPECT_EQ(classicNoteText({{"text", words}, {"h", 74}}, 240, 140, m).lines.size(), 2u);
    EXPECT_EQ(classicNoteText({{"text", words}, {"h", 10}}, 240, 140, m).lines.size(), 1u);

    const auto prompt = classicNoteText({{"text", "   "}}, 240, 140, m);
    EXPECT_TRUE(prompt.placeholder);
    EXPECT_FALSE(prompt.lines.empty());
    EXPECT_TRUE(classicNoteText({{"text", ""}, {"editingBlank", true}}, 240, 140, m).lines.empty());
    // Text in the editor is drawn even while it was opened blank.
    EXPECT_FALSE(classicNoteText({{"text", "typed"}, {"editingBlank", true}}, 240, 140, m).lines.empty());
}

TEST(NoteCardTest, PlainFooterMakesRoomForTheWireCount) {
    const NoteByteMeasurer m(6);
    const double w = 300, h = 200;
    const double pad = auroraMetrics(w, h).pad;
    for (const json& data : {json::object(), json{{"_conn", 0}}, json{{"_conn", "3"}}, json{{"_conn", -2}}}) {
        const auto f = plainNoteFooter(data, w, h, m);
        EXPECT_FALSE(f.conn) << data;
        EXPECT_DOUBLE_EQ(f.metaX, pad);
    }
    const auto f = plainNoteFooter({{"_conn", 12}}, w, h, m);
    ASSERT_TRUE(f.conn);
    EXPECT_EQ(*f.conn, 12);
    EXPECT_DOUBLE_EQ(f.centerY, h - pad - 5.5);
    EXPECT_DOUBLE_EQ(f.symbolY, f.centerY - 5.39);
    EXPECT_DOUBLE_EQ(f.countX, pad + 15.78);
    EXPECT_DOUBLE_EQ(f.metaX, pad + 15.78 + 12 + 14);
    EXPECT_DOUBLE_EQ(f.metaWidth, w - pad - f.metaX);
    // A narrow card still leaves the meta line 20 points.
    EXPECT_DOUBLE_EQ(plainNoteFooter({{"_conn", 123456}}, 60, 100, m).metaWidth, 20);
}

TEST(NoteCardTest, ActionPillLabelAndPlace) {
    const NoteByteMeasurer label(5), ask(7);
    const double askW = AskFace::width(30, ask);
    struct Case {
        bool hasText, assembled;
        std::string label;
        double width;
    };
    for (const Case& c : {Case{true, true, "Keep", 4 * 5 + 30}, Case{true, false, "Ask Tavik", askW},
                          Case{false, false, "Edit note", 9 * 5 + 30}}) {
        const NotePill pill = noteActionPillMetrics(300, 200, c.hasText, c.assembled, label, ask);
        EXPECT_EQ(pill.label, c.label);
        EXPECT_EQ(pill.rect, (CardRect{300 - 18 - c.width, 200 - 41, c.width, 30})) << c.label;
    }
}

TEST(NoteCardTest, TestsCanPinTheFace) {
    const bool before = modernCardFace();
    {
        CardFaceForTests classic(false);
        EXPECT_FALSE(modernCardFace());
        {
            CardFaceForTests modern(true);
            EXPECT_TRUE(modernCardFace());
        }
        EXPECT_FALSE(modernCardFace());
    }
    EXPECT_EQ(modernCardFace(), before);
}

}  // namespace
}  // namespace tavik::test
