// The seven stage colour families and which family each built-in stage wears.
#include "core/messaging/stage_tone.h"

#include "core/util/utf8.h"

#include <array>
#include <cstddef>
#include <string>

namespace tavik {
namespace {

struct StageToneRow {
    StageRgb light, dark, vivid;
};

// In the order of the enumeration.
constexpr std::array<StageToneRow, 7> kStageToneRows{{
    {{36, 87, 143}, {123, 170, 208}, {57, 118, 174}},   // newLead
    {{67, 56, 202}, {156, 163, 255}, {99, 91, 255}},    // fresh
    {{109, 40, 217}, {186, 150, 255}, {191, 64, 255}},  // talking
    {{21, 101, 192}, {110, 175, 255}, {0, 145, 255}},   // booked
    {{4, 106, 72}, {88, 214, 141}, {20, 209, 90}},      // good
    {{150, 64, 6}, {240, 180, 90}, {255, 145, 0}},      // warn
    {{190, 30, 45}, {255, 124, 124}, {255, 48, 48}},    // cold
}};

const StageToneRow& stageToneRow(StageTone tone) {
    const auto index = static_cast<std::size_t>(tone);
    return kStageToneRows[index < kStageToneRows.size() ? index : 1];
}

}  // namespace

StageRgb StageToneColors::color(StageTone tone, bool light) {
    const auto& row = stageToneRow(tone);
    return light ? row.light : row.dark;
}

StageRgb StageToneColors::vivid(StageTone tone, bool /*light*/) { return stageToneRow(tone).vivid; }

StageRgb StageToneColors::wash(StageTone tone, bool light) { return color(tone, light); }

StageTone StageStyle::tone(std::string_view stageKey) {
    if (stageKey == "new_lead") return StageTone::newLead;
    if (stageKey == "in_contact") return StageTone::talking;
    if (stageKey == "call_booked") return StageTone::booked;
    if (stageKey == "qualified" || stageKey == "deposit" || stageKey == "won") return StageTone::good;
    if (stageKey == "no_show") return StageTone::warn;
    if (stageKey == "unqualified" || stageKey == "lost" || stageKey == "ghosted" || stageKey == "spam")
        return StageTone::cold;
    // new_conversation, automation and every key this program does not know.
    return StageTone::fresh;
}

std::optional<StageTone> TagTone::tone(std::string_view label, std::optional<std::string_view> facet) {
    const std::string name = utf8::lower(utf8::trimmed(label));
    if (name == "spam") return StageTone::cold;
    const std::string family = utf8::lower(facet.value_or(""));
    if (family == "temperature") {
        if (name == "hot lead" || name == "hot" || name == "warm" || name == "warm nurture") return StageTone::warn;
        if (name == "cold") return StageTone::booked;
        return std::nullopt;
    }
    if (family == "signal") return StageTone::good;
    if (family == "objection") return StageTone::talking;
    if (family == "risk") return StageTone::cold;
    if (family == "relationship") return StageTone::booked;
    return std::nullopt;
}

}  // namespace tavik
