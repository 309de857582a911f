#include "core/shell/sound_kit.h"

#include "core/platform/app_paths.h"
#include "core/platform/system_log.h"
#include "core/shell/sound_file.h"
#include "core/shell/sound_output.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace tavik {

namespace {

// Stands in until the program installs its output: every sound then fails
// to build, visibly, instead of pretending to play.
class MissingSoundOutput final : public SoundOutput {
public:
    std::unique_ptr<SoundPlayer> open(const std::filesystem::path&, float) override {
        throw std::runtime_error("no sound output is installed");
    }
};

struct SharedSoundKitSetup {
    std::shared_ptr<SoundOutput> output;
    std::optional<std::filesystem::path> shippedSounds;
    bool created = false;
};

Locked<SharedSoundKitSetup>& sharedSoundKitSetup() {
    static Locked<SharedSoundKitSetup> setup;
    return setup;
}

constexpr float kShippedConnectVolume = 0.4f;
constexpr float kShippedFailVolume = 0.55f;
constexpr double kShippedConnectAttack = 0.24;
constexpr double kShippedResolveAttack = 0.15;

}  // namespace

SoundKit::SoundKit(std::shared_ptr<SoundOutput> output, std::optional<std::filesystem::path> shippedSounds,
                   std::filesystem::path soundsDir)
    : output_(output ? std::move(output) : std::make_shared<MissingSoundOutput>()),
      shippedSounds_(std::move(shippedSounds)),
      chosenSoundsDir_(std::move(soundsDir)) {}

SoundKit::~SoundKit() = default;

SoundKit& SoundKit::shared() {
    // Lives for the run, past the end of main: players may hold objects of
    // the windowing layer that must not be torn down after it.
    static SoundKit* const kit = [] {
        auto setup = sharedSoundKitSetup().mutate([](SharedSoundKitSetup& s) {
            s.created = true;
            return s;
        });
        return new SoundKit(setup.output, setup.shippedSounds);
    }();
    return *kit;
}

bool SoundKit::install(std::shared_ptr<SoundOutput> output, std::optional<std::filesystem::path> shippedSounds) {
    return sharedSoundKitSetup().mutate([&](SharedSoundKitSetup& s) {
        if (s.created) return false;
        s.output = std::move(output);
        s.shippedSounds = std::move(shippedSounds);
        return true;
    });
}

std::filesystem::path SoundKit::soundsDir() {
    return state_.mutate([&](State& s) {
        if (!s.soundsDir) {
            s.soundsDir = chosenSoundsDir_.empty() ? AppPaths::dataRoot() / "sounds" : chosenSoundsDir_;
            // A folder that cannot be made shows up as each sound's write failure.
            std::error_code ignored;
            std::filesystem::create_directories(*s.soundsDir, ignored);
        }
        return *s.soundsDir;
    });
}

std::shared_ptr<SoundPlayer> SoundKit::build(const SoundSynth::Samples& samples, const std::string& fileName,
                                             const std::string& failureLine) {
    try {
        const auto file = soundsDir() / fileName;
        SoundFile::writeCaf(file, samples, static_cast<int>(kSampleRate));
        return output_->open(file, 1.0f);
    } catch (const std::exception& e) {
        systemLog(failureLine + e.what());
    }
    return nullptr;
}

std::shared_ptr<SoundPlayer> SoundKit::shippedPlayer(const std::string& name, float volume) {
    if (!shippedSounds_) return nullptr;
    const auto file = *shippedSounds_ / (name + ".wav");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    try {
        return output_->open(file, volume);
    } catch (const std::exception&) {
        // An unplayable shipped sound counts as none: the synthesised one stays.
        return nullptr;
    }
}

void SoundKit::prepare() {
    const bool first = state_.mutate([](State& s) { return !std::exchange(s.built, true); });
    if (!first) return;

    for (auto variant : kAllSoundVariants) {
        const auto raw = rawValue(variant);
        auto player = build(SoundSynth::render(variant), "connect-drone-" + raw + ".caf",
                            "tavik.native: SoundKit failed to build variant " + raw + ": ");
        if (!player) continue;
        auto shipped = shippedPlayer("connect", kShippedConnectVolume);
        state_.mutate([&](State& s) {
            s.players[static_cast<size_t>(variant)] = shipped ? shipped : player;
            if (shipped) s.connectIsFile = true;
        });
    }

    if (auto player = build(SoundSynth::renderResolve(), "resolve-drone.caf",
                            "tavik.native: SoundKit failed to build resolve drone: ")) {
        auto shipped = shippedPlayer("resolve", 1.0f);
        state_.mutate([&](State& s) {
            s.resolvePlayer = shipped ? shipped : player;
            if (shipped) s.resolveIsFile = true;
        });
    }

    if (auto shipped = shippedPlayer("fail", kShippedFailVolume)) {
        state_.mutate([&](State& s) {
            s.failPlayer = shipped;
            s.failIsFile = true;
        });
    }

    if (auto player =
            build(SoundSynth::renderUnmake(), "unmake.caf", "tavik.native: SoundKit failed to build unmake: ")) {
        state_.mutate([&](State& s) { s.unmakePlayer = player; });
    }
}

void SoundKit::play(SoundVariant variant) {
    prepare();
    auto player = state_.mutate([&](const State& s) { return s.players[static_cast<size_t>(variant)]; });
    if (player) player->restart();
}

void SoundKit::playSelected() { play(selected()); }

void SoundKit::select(SoundVariant variant) {
    state_.mutate([&](State& s) { s.selected = variant; });
}

SoundVariant SoundKit::selected() const {
    return state_.mutate([](const State& s) { return s.selected; });
}

void SoundKit::restart(std::shared_ptr<SoundPlayer> State::*slot) {
    prepare();
    auto player = state_.mutate([&](const State& s) { return s.*slot; });
    if (player) player->restart();
}

void SoundKit::playResolve() { restart(&State::resolvePlayer); }

void SoundKit::playUnmake() { restart(&State::unmakePlayer); }

void SoundKit::playFail() { restart(&State::failPlayer); }

double SoundKit::attackLead() const {
    return state_.mutate(
        [](const State& s) { return s.connectIsFile ? kShippedConnectAttack : SoundSynth::connectAttack(s.selected); });
}

double SoundKit::resolveAttackLead() const {
    return state_.mutate(
        [](const State& s) { return s.resolveIsFile ? kShippedResolveAttack : SoundSynth::resolveAttack(); });
}

}  // namespace tavik
