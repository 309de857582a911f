#pragma once
// Voice notes through Qt Multimedia: one QMediaPlayer with its own audio
// output per opened file.
#include "core/messaging/audio_output.h"

#include <chrono>

namespace tavik {

class QtAudioOutput final : public AudioOutput {
public:
    // How long `open` waits for the file to load before giving up on it.
    explicit QtAudioOutput(std::chrono::milliseconds loadWait = std::chrono::seconds(3));
    // Loads the file before answering, so its duration is known and a file
    // that cannot be decoded answers nothing. Main thread only.
    std::unique_ptr<Player> open(const std::string& path) override;

private:
    std::chrono::milliseconds loadWait_;
};

}  // namespace tavik
