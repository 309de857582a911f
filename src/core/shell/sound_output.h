#pragma once
// Where the interface sounds are played. The program plays them through Qt
// Multimedia; core tests use `FakeSoundOutput`.
#include <filesystem>
#include <memory>

namespace tavik {

// A sound loaded and ready, so that it starts without delay.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Rewinds to the beginning and starts; a sound still playing starts over
    // rather than overlapping itself. Main thread.
    virtual void restart() = 0;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // A player for the audio file at `file`, loaded and set to `volume`
    // (0...1). Callable from any thread. Throws std::exception describing
    // why the file cannot be played.
    virtual std::unique_ptr<SoundPlayer> open(const std::filesystem::path& file, float volume) = 0;
};

}  // namespace tavik
