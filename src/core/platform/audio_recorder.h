#pragma once
// The program's audio recorder: captures mono audio into an AAC file inside an
// MPEG-4 audio container (.m4a, 24,000 Hz, 48 kbit/s) and meters what it
// hears. `microphone()` records the default PulseAudio source (or the one
// named by PULSE_SOURCE); `tone()` feeds the same encoder from a generated
// sine paced by an injected clock, so tests get real files in virtual time.
//
// One recorder makes one file. All calls come from one thread (the views');
// the microphone form captures and encodes on a worker thread of its own.
#include "core/util/clock.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tavik {

class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // Starts capturing; false when it could not start (no device, no server,
    // the file could not be opened for writing).
    virtual bool record() = 0;
    virtual bool isRecording() const = 0;
    // Seconds of audio captured so far.
    virtual double currentTime() = 0;
    // The average power of channel 0, in dB below full scale (0 at full scale,
    // negative below), over what was captured since the previous call.
    // Silence (or nothing new) reads as -160.
    virtual float averagePower() = 0;
    // Ends capturing; the file is complete when it returns. Harmless twice.
    virtual void stop() = 0;

    // Makes a recorder writing `file`; nullptr with `error` set (a sentence
    // for the user) when it cannot be created.
    using Factory =
        std::function<std::unique_ptr<AudioRecorder>(const std::filesystem::path& file, std::string& error)>;

    static Factory microphone();
    // A sine of `hz` (0: silence) at about -6 dBFS, produced as `clock` moves;
    // the samples that fell due are encoded whenever the recorder is asked.
    static Factory tone(const Clock& clock, double hz);

    static constexpr int kSampleRate = 24'000;
    static constexpr int kBitRate = 48'000;
};

}  // namespace tavik
