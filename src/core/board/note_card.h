#pragma once
// The rules of a note card's face that do not need a painter: how its text
// splits into title and body, the meta line's wording and age, the header,
// footer and corner tag a note's data asks for, the aurora face's sizes and
// where its text lines and action pill go. The painter draws what these
// answer; the board view uses the same answers for its pill, its inline
// editor and its hit tests, so both always agree.
//
// Data readers are defensive: a key whose value has another type than the
// one expected counts as absent.
#include "core/board/card_face.h"
#include "core/board/card_text.h"
#include "core/board/step_card_hits.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class Clock;

// ---- Text -----------------------------------------------------------------

// The byte offset where the title line ends: leading white space other than
// "\n" is passed over, then the first "\n" after it. A text without "\n"
// gives 0, so its title is empty and everything is body.
std::size_t noteTitleEnd(std::string_view text);

struct NoteParts {
    std::string title;
    std::string body;
    bool operator==(const NoteParts&) const = default;
};
// The text before and from `noteTitleEnd`, each trimmed of white space and
// line breaks.
NoteParts noteSplit(std::string_view text);

// The note's "text" (empty when absent) and that text trimmed.
std::string noteText(const nlohmann::json& data);
std::string noteTrimmedText(const nlohmann::json& data);
// True while the inline editor is open on a blank note.
bool noteEditingBlank(const nlohmann::json& data);

// Runs of characters other than " " and "\n" (a tab belongs to a word).
std::size_t noteWordCount(std::string_view text);

// A stamp (seconds since 1970) as a short month and day ("Mar 4").
using MonthDayText = std::function<std::string(double)>;

// The grey line of a plain note: the word count ("Empty", "1 word",
// "7 words") when the data has neither "updatedAt" nor "createdAt", else the
// age of the newer stamp that is a number ("Edited 5m ago", "Added just
// now", "Edited Mar 4" after a week). A stamp in the future reads "just now".
std::string noteMetaLine(const nlohmann::json& data, std::size_t words, const Clock& clock,
                         const MonthDayText& monthDay);

// ---- Kinds of note --------------------------------------------------------

bool isAssembledNote(const nlohmann::json& data);
// "ASKING" for an assembled question, "BRAIN" otherwise.
std::string assembledChipLabel(const nlohmann::json& data);
// The first 38 characters of the citation, or "No evidence — a question".
std::string assembledFooterFact(const nlohmann::json& data);
bool overruledHeader(const nlohmann::json& data);
// The mere presence of "evidenceKey" makes one.
bool isEvidenceCard(const nlohmann::json& data);
// Only an assembled note that is not evidence offers the "Keep" pill.
bool noteHasPill(const nlohmann::json& data);

// The label of the header row and the colour family of its label and rule.
enum class NoteTone { plain, red, amber };
struct NoteHeader {
    std::string glyph;  // "❝" on evidence, "◈" otherwise
    std::string label;
    NoteTone labelTone = NoteTone::plain;
    std::optional<NoteTone> rule;  // red or amber; none without a rule
    bool operator==(const NoteHeader&) const = default;
};
// Present on assembled, evidence and overruled notes only.
std::optional<NoteHeader> noteHeader(const nlohmann::json& data);

// The text of the folded corner tag: the evidence chip, the assembled chip
// label, or "NOTE".
std::string noteCornerTag(const nlohmann::json& data);
// The evidence source label ("EVIDENCE" unless the data names one).
std::string evidenceChip(const nlohmann::json& data);
// The footer text of an evidence note: chip, then " · " and the date.
std::string evidenceFooter(const nlohmann::json& data, const MonthDayText& monthDay);

// ---- Aurora face sizes ----------------------------------------------------

struct NoteTypeScale {
    double title = 0;
    double body = 0;
};
// Title W × 0.065 in [16, 22], body W × 0.047 in [12.5, 15.5].
NoteTypeScale noteTypeScale(double w);

struct AuroraMetrics {
    double pad = 0;        // W × 0.088 in [18, 34]
    double notchW = 0;     // min(W × 0.46, max(W × 0.34, 96))
    double radius = 0;     // min(min(W, H) / 2, 24)
    double textWidth = 0;  // W − 2 pad
    double titleSize = 0;
    double bodySize = 0;
    double titleLine = 0;  // titleSize × 1.32
    double bodyLine = 0;   // bodySize × 1.55
};
AuroraMetrics auroraMetrics(double w, double h);

// Notch height of the folded corner on a note, and the footer band's height.
inline constexpr double kNoteNotchH = 30;
inline constexpr double kNoteFooterBand = 52;

// ---- Layout of text lines -------------------------------------------------

struct NoteLine {
    std::string text;
    double x = 0;
    double baseline = 0;
    bool operator==(const NoteLine&) const = default;
};

// The classic face's text: the wrapped note text, or the placeholder when
// the trimmed text is empty; nothing at all for a blank note being edited.
struct ClassicNoteText {
    std::vector<NoteLine> lines;
    bool placeholder = false;
};
inline constexpr std::string_view kClassicNotePlaceholder =
    "Why is this here? The angle, what it proves, what to steal from it. Tavik reads this as the context for "
    "whatever you connect it to\u2026";
ClassicNoteText classicNoteText(const nlohmann::json& data, double w, double h, const TextMeasurer& font);

// The aurora face's title and body lines (or the two placeholder prompts).
struct AuroraNoteText {
    std::vector<NoteLine> title;
    std::vector<NoteLine> body;
    bool placeholder = false;
};
inline constexpr std::string_view kAuroraTitlePlaceholder = "A thought, in your voice.";
inline constexpr std::string_view kAuroraBodyPlaceholder =
    "The angle, what it proves, what to steal. Tavik reads this as context.";
// `titleFont` measures titleSize semibold, `bodyFont` bodySize regular.
AuroraNoteText auroraNoteText(const nlohmann::json& data, double w, double h, const TextMeasurer& titleFont,
                              const TextMeasurer& bodyFont);

// The plain note's footer row: the wire count (with its link symbol) when
// "_conn" is a positive number, then the meta line from `metaX`.
struct PlainNoteFooter {
    double centerY = 0;
    std::optional<long long> conn;
    double symbolX = 0, symbolY = 0;  // top-left of the link symbol
    double countX = 0;
    double metaX = 0;
    double metaWidth = 0;
};
inline constexpr double kNoteLinkSymbolSize = 10.78;
// `countFont` measures 11 medium.
PlainNoteFooter plainNoteFooter(const nlohmann::json& data, double w, double h, const TextMeasurer& countFont);

// The note's action pill: "Keep" on an assembled note, "Ask Tavik" on one
// with text, "Edit note" otherwise, at the card's bottom right.
struct NotePill {
    std::string label;
    CardRect rect;
    bool operator==(const NotePill&) const = default;
};
// `labelFont` measures 11 semibold; `askFont` 12 semibold (for the "Ask
// Tavik" width, which is the ask button's).
NotePill noteActionPillMetrics(double w, double h, bool hasText, bool assembled, const TextMeasurer& labelFont,
                               const TextMeasurer& askFont);

}  // namespace tavik
