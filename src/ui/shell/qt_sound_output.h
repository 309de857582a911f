#pragma once
// The interface sounds through Qt Multimedia: each file is read whole into
// memory when it is opened, and plays from there through an audio sink made
// on the main thread ahead of the first play, so a play starts at once and a
// replay rewinds instead of overlapping.
#include "core/shell/sound_output.h"

#include <filesystem>

namespace tavik {

class QtSoundOutput final : public SoundOutput {
public:
    // Any thread; the sink is made later on the main thread.
    std::unique_ptr<SoundPlayer> open(const std::filesystem::path& file, float volume) override;

    // The folder of sound files shipped with the program: "sounds" beside it.
    static std::filesystem::path shippedSoundsFolder();
};

}  // namespace tavik
