#include "core/board/note_card.h"

#include "core/board/ask_face.h"
#include "core/platform/graphemes.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavik {

namespace {

using nlohmann::json;

const json* noteMember(const json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    const auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

std::optional<std::string> noteString(const json& data, const char* key) {
    const json* v = noteMember(data, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<double> noteNumber(const json& data, const char* key) {
    const json* v = noteMember(data, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

bool noteFlag(const json& data, const char* key) {
    const json* v = noteMember(data, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool noteHasKey(const json& data, const char* key) { return noteMember(data, key) != nullptr; }

std::string noteTrim(std::string_view text) { return utf8::trimmed(text, true); }

// One decoded character and its length in bytes.
struct NoteChar {
    char32_t c;
    std::size_t len;
};
NoteChar noteCharAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + len > text.size()) len = 1;
    const std::u32string decoded = utf8::decode(text.substr(i, len));
    if (decoded.size() != 1) return {U'\uFFFD', 1};
    return {decoded.front(), len};
}

std::string noteWhole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

}  // namespace

// ---- Text -----------------------------------------------------------------

std::size_t noteTitleEnd(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const NoteChar s = noteCharAt(text, i);
        if (s.c == U'\n' || !utf8::isWhiteSpace(s.c, true)) break;
        i += s.len;
    }
    const auto newline = text.find('\n', i);
    return newline == std::string_view::npos ? 0 : newline;
}

NoteParts noteSplit(std::string_view text) {
    const std::size_t end = noteTitleEnd(text);
    return {noteTrim(text.substr(0, end)), noteTrim(text.substr(end))};
}

std::string noteText(const json& data) { return noteString(data, "text").value_or(""); }
std::string noteTrimmedText(const json& data) { return noteTrim(noteText(data)); }
bool noteEditingBlank(const json& data) { return noteFlag(data, "editingBlank"); }

std::size_t noteWordCount(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool gap = c == ' ' || c == '\n';
        if (!gap && !inWord) ++words;
        inWord = !gap;
    }
    return words;
}

std::string noteMetaLine(const json& data, std::size_t words, const Clock& clock, const MonthDayText& monthDay) {
    const bool edited = noteHasKey(data, "updatedAt");
    if (!edited && !noteHasKey(data, "createdAt")) {
        if (words == 0) return "Empty";
        return std::to_string(words) + (words == 1 ? " word" : " words");
    }
    std::optional<double> stamp = noteNumber(data, "updatedAt");
    if (!stamp) stamp = noteNumber(data, "createdAt");
    if (!stamp) return "";
    const double age = clock.now() - *stamp;
    std::string when;
    if (age < 60)
        when = "just now";
    else if (age < 3'600)
        when = noteWhole(age / 60) + "m ago";
    else if (age < 86'400)
        when = noteWhole(age / 3'600) + "h ago";
    else if (age < 604'800)
        when = noteWhole(age / 86'400) + "d ago";
    else
        when = monthDay ? monthDay(*stamp) : std::string();
    return (edited ? "Edited " : "Added ") + when;
}

// ---- Kinds of note --------------------------------------------------------

bool isAssembledNote(const json& data) { return noteFlag(data, "assembled"); }

std::string assembledChipLabel(const json& data) {
    return noteString(data, "assembledKind") == std::optional<std::string>("question") ? "ASKING" : "BRAIN";
}

std::string assembledFooterFact(const json& data) {
    const auto cite = noteString(data, "assembledCite");
    if (!cite || cite->empty()) return "No evidence \u2014 a question";
    const auto clusters = graphemeClusters(*cite);
    std::string out;
    for (std::size_t i = 0; i < clusters.size() && i < 38; ++i) out += clusters[i];
    return out;
}

bool overruledHeader(const json& data) {
    const auto text = noteString(data, "overruled");
    return text && !text->empty();
}

bool isEvidenceCard(const json& data) { return noteHasKey(data, "evidenceKey"); }

bool noteHasPill(const json& data) { return isAssembledNote(data) && !isEvidenceCard(data); }

std::optional<NoteHeader> noteHeader(const json& data) {
    const bool assembled = isAssembledNote(data), evidence = isEvidenceCard(data), overruled = overruledHeader(data);
    if (!assembled && !evidence && !overruled) return std::nullopt;
    // The thinnest-link mark is the assistant's own, so it counts only on
    // what the assistant assembled.
    const bool weakest = assembled && noteFlag(data, "assembledWeakest");
    NoteHeader h;
    h.glyph = evidence ? "\u275D" : "\u25C8";
    if (overruled)
        h.rule = NoteTone::red;
    else if (weakest)
        h.rule = NoteTone::amber;
    if (evidence) {
        h.label = "Your own words";
    } else if (overruled) {
        h.label = "You overruled this";
        h.labelTone = NoteTone::red;
    } else if (weakest) {
        h.label = "Tavik \u00B7 thinnest link";
        h.labelTone = NoteTone::amber;
    } else {
        h.label = "Tavik assembled this";
    }
    return h;
}

std::string evidenceChip(const json& data) { return noteString(data, "evidenceChip").value_or("EVIDENCE"); }

std::string noteCornerTag(const json& data) {
    if (isEvidenceCard(data)) return evidenceChip(data);
    if (isAssembledNote(data)) return assembledChipLabel(data);
    return "NOTE";
}

std::string evidenceFooter(const json& data, const MonthDayText& monthDay) {
    std::string out = evidenceChip(data);
    if (const auto at = noteNumber(data, "evidenceAt"); at && monthDay) out += " \u00B7 " + monthDay(*at);
    return out;
}

// ---- Aurora face sizes ----------------------------------------------------

NoteTypeScale noteTypeScale(double w) { return {std::clamp(w * 0.065, 16.0, 22.0), std::clamp(w * 0.047, 12.5, 15.5)}; }

AuroraMetrics auroraMetrics(double w, double h) {
    AuroraMetrics m;
    m.pad = std::clamp(w * 0.088, 18.0, 34.0);
    m.notchW = std::min(w * 0.46, std::max(w * 0.34, 96.0));
    m.radius = std::min(std::min(w, h) * 0.5, 24.0);
    m.textWidth = w - 2 * m.pad;
    const NoteTypeScale type = noteTypeScale(w);
    m.titleSize = type.title;
    m.bodySize = type.body;
    m.titleLine = m.titleSize * 1.32;
    m.bodyLine = m.bodySize * 1.55;
    return m;
}

// ---- Layout of text lines -------------------------------------------------

ClassicNoteText classicNoteText(const json& data, double w, double h, const TextMeasurer& font) {
    ClassicNoteText out;
    const std::string text = noteText(data);
    const bool blank = noteTrim(text).empty();
    if (blank && noteEditingBlank(data)) return out;
    // The editor may grow the card before the node is resized: its own
    // height decides how many lines fit.
    const double fitH = noteNumber(data, "h").value_or(h);
    const double fit = std::floor((fitH - 30) / 21.6);
    const int lines = std::max(1, fit > 1000 ? 1000 : static_cast<int>(std::max(fit, 0.0)));
    out.placeholder = blank;
    const auto wrapped =
        wrap(font, blank ? std::string_view(kClassicNotePlaceholder) : std::string_view(text), w - 66, lines);
    for (std::size_t i = 0; i < wrapped.size(); ++i)
        out.lines.push_back({wrapped[i], 33, 44.5 + static_cast<double>(i) * 21.6});
    return out;
}

AuroraNoteText auroraNoteText(const json& data, double w, double h, const TextMeasurer& titleFont,
                              const TextMeasurer& bodyFont) {
    AuroraNoteText out;
    if (noteEditingBlank(data)) return out;
    const AuroraMetrics m = auroraMetrics(w, h);
    const bool band = isAssembledNote(data) || isEvidenceCard(data);
    const double y0 = noteHeader(data) ? m.pad + 41 : std::max(m.pad, 37.0);
    const double reserve = band ? kNoteFooterBand : m.pad + 18;
    const auto fitLines = [](double room, double line) {
        const double n = std::floor(room / line);
        return std::max(1, n > 1000 ? 1000 : static_cast<int>(std::max(n, 0.0)));
    };
    const std::string text = noteTrimmedText(data);
    if (text.empty()) {
        out.placeholder = true;
        const double y1 = y0 + m.titleSize;
        out.title.push_back({std::string(kAuroraTitlePlaceholder), m.pad, y1});
        const double y2 = y1 + m.titleLine + 7;
        const int lines = fitLines(h - reserve - 10 - y2, m.bodyLine);
        const auto body = wrap(bodyFont, kAuroraBodyPlaceholder, m.textWidth, lines);
        for (std::size_t k = 0; k < body.size(); ++k)
            out.body.push_back({body[k], m.pad, y2 + static_cast<double>(k) * m.bodyLine});
        return out;
    }
    const NoteParts parts = noteSplit(text);
    double y = y0 + (parts.title.empty() ? m.bodySize : m.titleSize);
    auto title = wrap(titleFont, parts.title, m.textWidth, 2);
    // An empty title still takes its line, so bodies line up below it.
    if (title.empty()) title.emplace_back();
    for (const auto& line : title) {
        if (!line.empty()) out.title.push_back({line, m.pad, y});
        y += m.titleLine;
    }
    if (parts.body.empty()) return out;
    if (!parts.title.empty()) y += 11;
    const int lines = fitLines(m.bodySize + (h - reserve - 10 - y), m.bodyLine);
    const auto body = wrap(bodyFont, parts.body, m.textWidth, lines);
    for (std::size_t k = 0; k < body.size(); ++k)
        out.body.push_back({body[k], m.pad, y + static_cast<double>(k) * m.bodyLine});
    return out;
}

PlainNoteFooter plainNoteFooter(const json& data, double w, double h, const TextMeasurer& countFont) {
    const AuroraMetrics m = auroraMetrics(w, h);
    PlainNoteFooter f;
    f.centerY = h - m.pad - 5.5;
    f.metaX = m.pad;
    // A count too large for the card's integers is no count a board holds.
    if (const auto conn = noteNumber(data, "_conn");
        conn && *conn > 0 && *conn < static_cast<double>(std::numeric_limits<int>::max())) {
        f.conn = static_cast<long long>(*conn);
        f.symbolX = m.pad;
        f.symbolY = f.centerY - kNoteLinkSymbolSize / 2;
        f.countX = m.pad + 15.78;
        f.metaX = f.countX + countFont.width(std::to_string(*f.conn)) + 14;
    }
    f.metaWidth = std::max(w - m.pad - f.metaX, 20.0);
    return f;
}

NotePill noteActionPillMetrics(double w, double h, bool hasText, bool assembled, const TextMeasurer& labelFont,
                               const TextMeasurer& askFont) {
    NotePill pill;
    pill.label = assembled ? "Keep" : hasText ? "Ask Tavik" : "Edit note";
    const double width = pill.label == "Ask Tavik" ? AskFace::width(30, askFont) : labelFont.width(pill.label) + 30;
    pill.rect = {w - 18 - width, h - 41, width, 30};
    return pill;
}

}  // namespace tavik
