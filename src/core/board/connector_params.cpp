#include "core/board/connector_params.h"

#include "core/platform/preferences.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavik {

namespace connector_params_detail {

using Kind = ConnectorKnobKind;
using Params = ConnectorParams;

std::vector<std::pair<std::string_view, ConnectorKnob>> makeKnobs() {
    return {
        {"size", {Kind::shape, &Params::size, 1, 400}},
        {"sizeCap", {Kind::shape, &Params::sizeCap, 0.01f, 2}},
        {"sizeMin", {Kind::shape, &Params::sizeMin, 0.5f, 200}},
        {"brainBoost", {Kind::shape, &Params::brainBoost, -50, 200}},
        {"straight", {Kind::shape, &Params::straight, 0, 20}},
        {"glassBleed", {Kind::shape, &Params::glassBleed, 0, 3}},
        {"bodyHandle", {Kind::shape, &Params::bodyHandle, 1, 3.5f}},
        {"bodyHandle2", {Kind::shape, &Params::bodyHandle2, 0.3f, 1}},
        {"bodyGain2", {Kind::look, &Params::bodyGain2, 0, 2}},
        {"railSep", {Kind::look, &Params::railSep, 0, 0.6f}},
        {"skirtOff", {Kind::shape, &Params::skirtOff, 0, 1.5f}},
        {"skirtGain", {Kind::shape, &Params::skirtGain, 0, 3}},
        {"skirtTrim", {Kind::look, &Params::skirtTrim, 0, 0.95f}},
        {"skirtLen", {Kind::look, &Params::skirtLen, 0.1f, 4}},
        {"filWH0", {Kind::look, &Params::filWH0, 0, 0.2f}},
        {"flareLen", {Kind::shape, &Params::flareLen, 0.01f, 4}},
        {"flarePow", {Kind::shape, &Params::flarePow, 0.05f, 12}},
        {"shoulder", {Kind::shape, &Params::shoulder, 0, 2}},
        {"shoulderK", {Kind::look, &Params::shoulderK, 0.3f, 8}},
        {"shoulderKFar", {Kind::look, &Params::shoulderKFar, 0.15f, 8}},
        {"shoulderA", {Kind::look, &Params::shoulderA, 0, 8}},
        {"baseH", {Kind::look, &Params::baseH, 0.1f, 8}},
        {"baseLen", {Kind::look, &Params::baseLen, 0.01f, 3}},
        {"baseA", {Kind::look, &Params::baseA, 0, 12}},
        {"baseK", {Kind::look, &Params::baseK, 0.3f, 8}},
        {"flareBias", {Kind::look, &Params::flareBias, 0.05f, 4}},
        {"lowA", {Kind::look, &Params::lowA, 0, 4}},
        {"lowOff", {Kind::look, &Params::lowOff, -40, 40}},
        {"lowW", {Kind::look, &Params::lowW, 0.5f, 60}},
        {"emitGain", {Kind::look, &Params::emitGain, 0, 40}},
        {"filW", {Kind::look, &Params::filW, 0.2f, 4}},
        {"filDip", {Kind::look, &Params::filDip, 0, 0.95f}},
        {"filDipU", {Kind::look, &Params::filDipU, 0.2f, 5}},
        {"filDipW", {Kind::look, &Params::filDipW, 0.2f, 5}},
        {"filK", {Kind::look, &Params::filK, 0.3f, 8}},
        {"filA", {Kind::look, &Params::filA, 0, 8}},
        {"cardFade", {Kind::look, &Params::cardFade, 0.01f, 3}},
        {"exposure", {Kind::look, &Params::exposure, 0.02f, 12}},
        {"lutMix", {Kind::look, &Params::lutMix, 0, 1}},
        {"whiteLevel", {Kind::look, &Params::whiteLevel, 0.5f, 1}},
        {"overGain", {Kind::look, &Params::overGain, 0, 8}},
        {"bloomOn", {Kind::look, &Params::bloomOn, 0, 1}},
        {"bloomGain", {Kind::look, &Params::bloomGain, 0, 12}},
        {"bloomWidth", {Kind::look, &Params::bloomWidth, 0.1f, 24}},
    };
}

// Written so that NaN fails "at least lo" and becomes lo.
float clampToKnob(float value, const ConnectorKnob& knob) {
    if (!(value >= knob.lo)) value = knob.lo;
    if (!(value < knob.hi)) value = knob.hi;
    return value;
}

}  // namespace connector_params_detail

using namespace connector_params_detail;

const std::vector<std::pair<std::string_view, ConnectorKnob>>& connectorKnobs() {
    static const auto knobs = makeKnobs();
    return knobs;
}

const ConnectorKnob* connectorKnob(std::string_view name) {
    // 44 short names: a straight scan beats building a hash map.
    for (const auto& [knobName, knob] : connectorKnobs())
        if (knobName == name) return &knob;
    return nullptr;
}

ConnectorStore::ConnectorStore() : ConnectorStore(Preferences::standard()) {}

ConnectorStore::ConnectorStore(Preferences& defaults) : defaults_(defaults) {}

void ConnectorStore::load() {
    const auto saved = defaults_.value(kPreferenceKey);
    if (!saved || !saved->is_object()) return;
    std::map<std::string, float> values;
    for (const auto& [name, value] : saved->items()) {
        // Only numbers; a flag or a text under a knob's name is not a tuning.
        if (!value.is_number()) continue;
        // Bounded as a double first: a saved 1e40 lands on the float maximum
        // and then on the knob's highest value.
        const double number = value.get<double>();
        values[name] = float(
            std::clamp(number, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
    }
    apply(values);
}

bool ConnectorStore::apply(const std::map<std::string, float>& values) {
    bool shapeChanged = false;
    for (const auto& [name, raw] : values) {
        const ConnectorKnob* knob = connectorKnob(name);
        if (!knob) continue;
        const float value = clampToKnob(raw, *knob);
        float& field = p_.*(knob->path);
        if (field == value) continue;
        field = value;
        if (knob->kind == ConnectorKnobKind::shape) shapeChanged = true;
    }
    if (shapeChanged) ++generation_;
    if (!values.empty()) save();
    return shapeChanged;
}

bool ConnectorStore::save() {
    nlohmann::json entry = nlohmann::json::object();
    for (const auto& [name, knob] : connectorKnobs()) {
        const float value = p_.*(knob.path);
        // A NaN field cannot come through `apply`, but a record must never
        // write a value JSON cannot hold.
        entry[std::string(name)] = std::isfinite(value) ? value : knob.lo;
    }
    return defaults_.set(kPreferenceKey, entry);
}

}  // namespace tavik
