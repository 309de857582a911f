#pragma once
// The colour family of a pipeline stage, shared by every place that tints a
// stage: pills, group headers, chosen options. Colours are sRGB, one for the
// light look and one for the dark look; views pick by the current look.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavik {

enum class StageTone { newLead, fresh, talking, booked, good, warn, cold };

struct StageRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const StageRgb&) const = default;
};

struct StageToneColors {
    // The display colour, light look or dark look.
    static StageRgb color(StageTone tone, bool light);
    // The saturated colour that tints glyphs; the same in both looks.
    static StageRgb vivid(StageTone tone, bool light);
    // The colour of the fill behind a tone pill: the display colour, painted
    // at `kWashOpacity`.
    static StageRgb wash(StageTone tone, bool light);
    static constexpr double kWashOpacity = 0.18;
};

struct StageStyle {
    // Never fails: an unknown key (automation included) is `fresh`.
    static StageTone tone(std::string_view stageKey);
};

// The tone of a tag, from its facet (and for temperatures its label). Tags
// of other facets, and made tags without one, wear no tone.
struct TagTone {
    // The label is compared trimmed and lower-cased; the facet lower-cased
    // as it stands.
    static std::optional<StageTone> tone(std::string_view label, std::optional<std::string_view> facet);
};

}  // namespace tavik
