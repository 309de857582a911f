// The card text rules with a measurer of fixed widths: wrapping, the two
// ways of shortening with "…", and that both find their cut in a few
// measurements even for a long pasted word.
#include "core/board/card_text.h"
#include "core/platform/graphemes.h"

#include <gtest/gtest.h>

#include <random>

namespace tavik::test {
namespace {

// Every ASCII character is 10 wide, "…" 6, any other character 20. Counts
// its measurements.
class FixedMeasurer : public TextMeasurer {
public:
    double width(std::string_view text) const override {
        ++calls;
        double w = 0;
        for (std::string_view c : graphemeClusters(text)) w += c == kEllipsis ? 6 : (c.size() == 1 ? 10 : 20);
        return w;
    }
    mutable int calls = 0;
};

// Shortening as the rule states it: one character off the end at a time.
std::string ellipsizeStepwise(const TextMeasurer& m, std::string_view text, double maxWidth) {
    if (m.width(text) <= maxWidth) return std::string(text);
    auto clusters = graphemeClusters(text);
    while (clusters.size() > 1) {
        std::string shown;
        for (auto c : clusters) shown += c;
        if (m.width(shown + std::string(kEllipsis)) <= maxWidth) break;
        clusters.pop_back();
    }
    std::string out;
    for (auto c : clusters) out += c;
    return out + std::string(kEllipsis);
}

using Lines = std::vector<std::string>;

TEST(CardTextTest, WrapKeepsEmptyParagraphsAndMarksTruncation) {
    const FixedMeasurer m;
    struct Case {
        const char* text;
        double width;
        int lines;
        Lines want;
    } cases[] = {
        {"One\n\nTwo", 200, 3, {"One", "", "Two"}},
        // The empty second line carries the ellipsis.
        {"One\n\nTwo", 200, 2, {"One", " \u2026"}},
        {"One two", 200, 0, {}},
        // A word wider than the line stands alone, unbroken.
        {"a enormousword b", 50, 3, {"a", "enormousword", "b"}},
        // Spaces and tabs only separate words.
        {"a \t  b\tc", 200, 1, {"a b c"}},
        // "aa bb …" is 66 wide: shortened to the longest fit with "…".
        {"aa bb cc dd", 50, 1, {"aa b\u2026"}},
        {"aa bb cc dd ee", 50, 2, {"aa bb", "cc d\u2026"}},
        {"aa bb cc dd", 50, 2, {"aa bb", "cc dd"}},
        {"aa bb cc dd", 200, 1, {"aa bb cc dd"}},
        // The line ends with " …" when that still fits.
        {"aa bb\ncc", 100, 1, {"aa bb \u2026"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap(m, c.text, c.width, c.lines), c.want) << c.text << " / " << c.lines;
}

TEST(CardTextTest, ShorteningKeepsWholeCharacters) {
    const FixedMeasurer m;
    struct Case {
        const char* text;
        double width;
        const char* ellipsized;
        const char* fitted;
    } cases[] = {
        {"fits", 40, "fits", "fits"},
        {"", -1, "\u2026", ""},
        // "a…" (16) is still too wide: ellipsize keeps one character anyway,
        // fitOneLine gives up on all of them.
        {"ab", 12, "a\u2026", "\u2026"},
        {"abcdef", 36, "abc\u2026", "abc\u2026"},
        // Skin-toned emoji and letters with combining marks are one
        // character each (20 wide).
        {"\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD", 50,
         "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\u2026", "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\u2026"},
        {"e\u0301e\u0301e\u0301e\u0301", 50, "e\u0301e\u0301\u2026", "e\u0301e\u0301\u2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ellipsize(m, c.text, c.width), c.ellipsized) << c.text;
        EXPECT_EQ(fitOneLine(m, c.text, c.width), c.fitted) << c.text;
    }
}

TEST(CardTextTest, EllipsizeFindsWhatStepwiseShorteningFinds) {
    const FixedMeasurer m;
    const std::vector<std::string> pieces = {"a", "W", " ", "\u00e9", "e\u0301", "\U0001F44D\U0001F3FD", "\u4e2d"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution(0, 40)(random);
        for (int i = 0; i < length; ++i)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        const double width = std::uniform_int_distribution(-5, 500)(random);
        EXPECT_EQ(ellipsize(m, text, width), ellipsizeStepwise(m, text, width)) << text << " in " << width;
    }
}

TEST(CardTextTest, ALongPastedWordIsCutInAFewMeasurements) {
    const FixedMeasurer m;
    const std::string word(20000, 'x');
    const auto cut = ellipsize(m, word, 300);
    EXPECT_EQ(cut, std::string(29, 'x') + std::string(kEllipsis));
    EXPECT_LE(m.calls, 20);
}

}  // namespace
}  // namespace tavik::test
