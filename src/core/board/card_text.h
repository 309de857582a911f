#pragma once
// How card text is wrapped and shortened, the same for every card face.
// Widths come from a measurer: the font's metrics in the painter, a fake of
// fixed widths in tests. Text is UTF-8; "characters" are user-perceived
// characters, so an emoji or a letter with combining marks stays whole.
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// The width of a text in one font, in card points.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(std::string_view text) const = 0;
};

// The ellipsis added to shortened text (U+2026).
inline constexpr std::string_view kEllipsis = "\u2026";

// Greedy word wrap into at most `maxLines` lines. Paragraphs break at "\n"
// (empty ones stay as empty lines); words split at spaces and tabs and are
// never broken, so a word wider than the line stands alone. When the text
// does not fit, the last kept line gets " …" (shortened by `ellipsize` if
// that is too wide). Zero lines gives an empty list.
std::vector<std::string> wrap(const TextMeasurer& m, std::string_view text, double maxWidth, int maxLines);

// The text when it fits; otherwise its longest prefix (at least one
// character) that fits with "…", followed by "…".
std::string ellipsize(const TextMeasurer& m, std::string_view text, double maxWidth);

// The text when it is empty or fits; otherwise its longest prefix (possibly
// none) that fits with "…", followed by "…".
std::string fitOneLine(const TextMeasurer& m, std::string_view text, double maxWidth);

}  // namespace tavik
