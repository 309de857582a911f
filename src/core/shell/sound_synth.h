#pragma once
// The interface sounds as computed blocks of samples: soft low drones for the
// connect variants and the resolve sound, and a falling glide for unmake.
// Every sound is mono at 44100 samples a second, sample-exact from run to
// run: arithmetic in double precision, each sample kept in single precision,
// then a one-pole low-pass with a cutoff that moves over time, then scaled
// so that its loudest sample is the sound's peak.
#include "core/shell/sound_variant.h"

#include <functional>
#include <vector>

namespace tavik {

class SoundSynth {
public:
    static constexpr double kSampleRate = 44100.0;
    using Samples = std::vector<float>;

    // One sine partial of a drone: it starts `start` seconds in and reaches
    // its full gain over `fadeIn` seconds (at once when 0).
    struct Layer {
        double frequency = 0;
        double gain = 0;
        double start = 0;
        double fadeIn = 0;
    };
    // Length, attack and decay time constant in seconds; cutoffs in Hz.
    struct DroneShape {
        double length = 0;
        double attack = 0;
        double decayTau = 0;
        double peak = 0;
        double lpBase = 0;
        double lpPeak = 0;
    };

    static Samples render(SoundVariant variant);
    static Samples renderResolve();
    static Samples renderUnmake();

    // Seconds from the start of a synthesised connect variant to its loudest point.
    static double connectAttack(SoundVariant variant);
    // The resolve drone's attack time.
    static double resolveAttack();

    static Samples drone(const std::vector<Layer>& layers, const DroneShape& shape);
    // Rises smoothly (h·h·(3 − 2h)) over `attack`, then decays exponentially.
    static double envelope(double t, double attack, double decayTau);
    // One-pole low-pass whose cutoff (Hz) may change with every sample.
    static Samples lowPass(const Samples& input, const std::function<double(size_t)>& cutoff);
    // Scales so the largest absolute sample is `peak`; near-silence is left alone.
    static Samples normalized(Samples samples, double peak);
};

}  // namespace tavik
