#include "core/platform/audio_recorder.h"

namespace tavik {

AudioRecorder::Factory AudioRecorder::microphone() {
    return [](const std::filesystem::path&, std::string& error) -> std::unique_ptr<AudioRecorder> {
        error = "No audio input is available.";
        return nullptr;
    };
}

AudioRecorder::Factory AudioRecorder::tone(const Clock&, double) { return microphone(); }

}  // namespace tavik
