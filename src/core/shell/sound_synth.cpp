#include "core/shell/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavik {

namespace {

struct SynthDrone {
    std::vector<SoundSynth::Layer> layers;
    SoundSynth::DroneShape shape;
};

const SynthDrone& connectDrone(SoundVariant variant) {
    static const SynthDrone kConnectA{{{110, 1}, {55, 0.5, 0, 0.03}}, {0.55, 0.08, 0.24, 0.063, 180, 700}};
    static const SynthDrone kConnectB{{{85, 1}, {170, 0.16, 0, 0.02}}, {0.34, 0.05, 0.12, 0.063, 150, 460}};
    static const SynthDrone kConnectC{{{100, 1}, {50, 0.4, 0, 0.04}, {150, 0.28, 0.06, 0.09}},
                                      {0.5, 0.07, 0.24, 0.06, 180, 650}};
    switch (variant) {
        case SoundVariant::b:
            return kConnectB;
        case SoundVariant::c:
            return kConnectC;
        case SoundVariant::a:
            break;
    }
    return kConnectA;
}

const SynthDrone& resolveDrone() {
    static const SynthDrone kResolve{{{68, 1}, {34, 0.55, 0, 0.04}, {102, 0.22, 0.05, 0.12}},
                                     {0.85, 0.11, 0.34, 0.05, 130, 470}};
    return kResolve;
}

size_t sampleCountFor(double seconds) { return static_cast<size_t>(std::lround(seconds * SoundSynth::kSampleRate)); }

}  // namespace

SoundSynth::Samples SoundSynth::render(SoundVariant variant) {
    const auto& d = connectDrone(variant);
    return drone(d.layers, d.shape);
}

SoundSynth::Samples SoundSynth::renderResolve() {
    const auto& d = resolveDrone();
    return drone(d.layers, d.shape);
}

double SoundSynth::connectAttack(SoundVariant variant) { return connectDrone(variant).shape.attack; }

double SoundSynth::resolveAttack() { return resolveDrone().shape.attack; }

double SoundSynth::envelope(double t, double attack, double decayTau) {
    if (t < attack) {
        const double h = t / attack;
        return h * h * (3 - 2 * h);
    }
    return std::exp(-(t - attack) / decayTau);
}

SoundSynth::Samples SoundSynth::lowPass(const Samples& input, const std::function<double(size_t)>& cutoff) {
    const double dt = 1.0 / kSampleRate;
    Samples out(input.size());
    float y = 0;
    for (size_t n = 0; n < input.size(); ++n) {
        const double rc = 1.0 / (2 * std::numbers::pi * cutoff(n));
        const auto alpha = static_cast<float>(dt / (rc + dt));
        // Kept as separate single-precision steps so no fused multiply-add
        // changes the result from one build to another.
        const float step = (input[n] - y) * alpha;
        y = y + step;
        out[n] = y;
    }
    return out;
}

SoundSynth::Samples SoundSynth::normalized(Samples samples, double peak) {
    float largest = 0;
    for (float s : samples) largest = std::max(largest, std::fabs(s));
    if (largest > 0.000001f) {
        const float scale = static_cast<float>(peak) / largest;
        for (float& s : samples) s *= scale;
    }
    return samples;
}

SoundSynth::Samples SoundSynth::drone(const std::vector<Layer>& layers, const DroneShape& shape) {
    const size_t count = sampleCountFor(shape.length);
    Samples raw(count);
    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        double sum = 0;
        for (const auto& layer : layers) {
            if (t < layer.start) continue;
            const double since = t - layer.start;
            const double fade = layer.fadeIn > 0 ? std::min(since / layer.fadeIn, 1.0) : 1.0;
            sum += std::sin(2 * std::numbers::pi * layer.frequency * since) * layer.gain * fade;
        }
        raw[n] = static_cast<float>(envelope(t, shape.attack, shape.decayTau) * sum);
    }
    const double total = static_cast<double>(count);
    auto swell = [&](size_t n) {
        return shape.lpBase + (shape.lpPeak - shape.lpBase) *
                                  std::sin(std::numbers::pi * std::min(static_cast<double>(n) / total, 1.0));
    };
    return normalized(lowPass(raw, swell), shape.peak);
}

SoundSynth::Samples SoundSynth::renderUnmake() {
    constexpr double kLength = 0.3;
    const size_t count = sampleCountFor(kLength);
    Samples raw(count);
    double mainPhase = 0;
    double subPhase = 0;
    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        // 104 Hz falling to 58 Hz along an exponential curve.
        const double pitch = 104 * std::pow(58.0 / 104.0, t / kLength);
        mainPhase += 2 * std::numbers::pi * pitch / kSampleRate;
        subPhase += 2 * std::numbers::pi * (pitch / 2) / kSampleRate;
        const double tone = std::sin(mainPhase) + 0.45 * std::sin(subPhase);
        raw[n] = static_cast<float>(tone * envelope(t, 0.006, 0.1));
    }
    const double total = static_cast<double>(count);
    auto falling = [&](size_t n) { return 900 - 780 * static_cast<double>(n) / total; };
    return normalized(lowPass(raw, falling), 0.038);
}

}  // namespace tavik
