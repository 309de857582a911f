#pragma once
// The short interface sounds of the workspace: three alternative "connect"
// sounds (the user picks one), the "resolve" drone, "unmake" and "fail".
// All but "fail" are synthesised here, written once a run as audio files in
// the sounds folder and loaded into ready players, so a play only rewinds
// and starts. A file of the same name among the program's shipped sounds
// ("connect.wav", "resolve.wav", "fail.wav"), where present, is played
// instead of the synthesised connect and resolve sounds, and is the only
// source of the fail sound.
//
// `prepare()` runs once at start-up on a background thread; plays come from
// the main thread and also call it. A play that arrives while preparation is
// still running does not wait: it plays a player already in place, or
// nothing.
#include "core/shell/sound_synth.h"
#include "core/shell/sound_variant.h"
#include "core/util/locked.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

namespace tavik {

class SoundOutput;
class SoundPlayer;

class SoundKit {
public:
    static constexpr double kSampleRate = SoundSynth::kSampleRate;

    // `shippedSounds`: the folder of the program's own sound files, if any.
    // `soundsDir`: where the synthesised files go; empty for the program's
    // "sounds" folder in its storage root.
    explicit SoundKit(std::shared_ptr<SoundOutput> output, std::optional<std::filesystem::path> shippedSounds = {},
                      std::filesystem::path soundsDir = {});
    ~SoundKit();
    SoundKit(const SoundKit&) = delete;
    SoundKit& operator=(const SoundKit&) = delete;

    // The one kit of the run, created on first use with what `install` gave;
    // without an installed output every sound fails to build, and says so in
    // the system log.
    static SoundKit& shared();
    // Answers false, changing nothing, once the shared kit exists.
    static bool install(std::shared_ptr<SoundOutput> output, std::optional<std::filesystem::path> shippedSounds);

    // Builds every sound once a run; later calls return at once. A sound
    // whose file or player failed stays silent for the rest of the run.
    void prepare();

    void play(SoundVariant variant);
    void playSelected();
    void select(SoundVariant variant);
    SoundVariant selected() const;
    void playResolve();
    void playUnmake();
    void playFail();

    // Seconds from the start of the connect sound to its loudest point.
    double attackLead() const;
    // Seconds from the start of the resolve sound to its loudest point.
    double resolveAttackLead() const;

    // Computed on first use (and created with its parents), then kept.
    std::filesystem::path soundsDir();

private:
    struct State {
        bool built = false;
        SoundVariant selected = SoundVariant::a;
        std::array<std::shared_ptr<SoundPlayer>, 3> players;
        std::shared_ptr<SoundPlayer> resolvePlayer;
        std::shared_ptr<SoundPlayer> unmakePlayer;
        std::shared_ptr<SoundPlayer> failPlayer;
        std::optional<std::filesystem::path> soundsDir;
        bool connectIsFile = false;
        bool resolveIsFile = false;
        bool failIsFile = false;
    };

    std::shared_ptr<SoundPlayer> build(const SoundSynth::Samples& samples, const std::string& fileName,
                                       const std::string& failureLine);
    std::shared_ptr<SoundPlayer> shippedPlayer(const std::string& name, float volume);
    void restart(std::shared_ptr<SoundPlayer> State::*slot);

    std::shared_ptr<SoundOutput> output_;
    std::optional<std::filesystem::path> shippedSounds_;
    std::filesystem::path chosenSoundsDir_;
    Locked<State> state_;
};

}  // namespace tavik
