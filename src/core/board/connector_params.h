#pragma once
// The tuning of every wire on a board: one flat record of 44 floats that
// shapes the wire geometry and shades it, and the store that keeps the
// current record in the user preferences. Each change by name goes through
// one knob table that classes the value as shape (it changes the geometry) or
// look (it only changes shading) and gives its allowed range; values are
// clamped into that range, never rejected.
//
// The scene keys its per-wire geometry cache on `generation()` (it moves only
// when a shape value changes) and its wire picture caches on equality of
// whole records (any change). Main thread only, like the scene that owns it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik {

class Preferences;

// Field order is memory order and comparison order; defaults are the
// built-in tuning.
struct ConnectorParams {
    float size = 13;            // wire width cap (also the scene's end caps)
    float sizeCap = 0.32f;      // width per point of wire length
    float sizeMin = 3;          // smallest width
    float brainBoost = 1;       // added to `size` on brain wires
    float straight = 0.2f;      // straight run at each end, times the width
    float glassBleed = 0.65f;   // bleed into the cards, times the width
    float bodyHandle = 1.45f;   // no reader: kept, clamped, saved, compared
    float bodyHandle2 = 0.52f;  // no reader: kept, clamped, saved, compared
    float bodyGain2 = 0.55f;
    float railSep = 0.26f;
    float skirtOff = 0.12f;
    float skirtGain = 0.55f;
    float skirtTrim = 0.55f;
    float skirtLen = 1.9f;
    float filWH0 = 0.013f;
    float flareLen = 0.19f;
    float flarePow = 1;
    float shoulder = 0.045f;
    float shoulderK = 3.5f;
    float shoulderKFar = 1.8f;
    float shoulderA = 0.42f;
    float baseH = 0.7f;
    float baseLen = 0.05f;
    float baseA = 0;
    float baseK = 1.3f;
    float flareBias = 1;
    float lowA = 0;
    float lowOff = 3;
    float lowW = 5.5f;
    float emitGain = 4;
    float filW = 0.45f;
    float filDip = 0.65f;
    float filDipU = 1.2f;
    float filDipW = 2.4f;
    float filK = 2;
    float filA = 2.2f;
    float cardFade = 0.1f;
    float exposure = 1;
    float lutMix = 1;  // the scene's end caps also read it, clamped to 0..1
    float whiteLevel = 0.87f;
    float overGain = 1;    // the over pass runs only above 0.001
    float bloomOn = 0;     // the bloom pass runs only above 0.5
    float bloomGain = 0;   // ... and only with this above 0.001
    float bloomWidth = 7;  // bloom blur radius

    // Float equality field by field: a NaN field makes a record unequal even
    // to itself, so a cache keyed on it is simply rebuilt.
    bool operator==(const ConnectorParams&) const = default;
};

inline constexpr std::size_t kConnectorParamCount = 44;
static_assert(sizeof(ConnectorParams) == kConnectorParamCount * sizeof(float));

enum class ConnectorKnobKind { shape, look };

struct ConnectorKnob {
    ConnectorKnobKind kind = ConnectorKnobKind::look;
    float ConnectorParams::*path = nullptr;
    float lo = 0;
    float hi = 0;
};

// The 44 knobs in field order, named exactly as the fields (case-sensitive).
// Immutable, built once.
const std::vector<std::pair<std::string_view, ConnectorKnob>>& connectorKnobs();
// The knob of one field name; null for a name not in the table.
const ConnectorKnob* connectorKnob(std::string_view name);

class ConnectorStore {
public:
    static constexpr const char* kPreferenceKey = "tavik.native.connector.v4";

    // Starts from the defaults at generation 1; call `load()` to overlay the
    // saved values.
    ConnectorStore();
    explicit ConnectorStore(Preferences& defaults);

    // Overlays the saved values: numeric entries go through `apply` (so they
    // are clamped and written back); other entries are skipped, and a missing
    // or malformed entry leaves the defaults.
    void load();

    // Sets each named value, clamped to its knob's range; unknown names are
    // ignored. Returns whether a shape value changed, in which case the
    // generation moves by exactly 1. A non-empty map is saved afterwards even
    // when nothing changed.
    bool apply(const std::map<std::string, float>& values);

    // Writes all 44 current values. False when the preferences could not be
    // written; the previously saved entry then stays whole.
    bool save();

    const ConnectorParams& params() const { return p_; }
    std::int64_t generation() const { return generation_; }

private:
    Preferences& defaults_;
    ConnectorParams p_;
    std::int64_t generation_ = 1;
};

}  // namespace tavik
