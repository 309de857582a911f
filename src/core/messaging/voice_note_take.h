#pragma once
// One finished voice-note recording as the composer hands it on: the audio
// file, its length, its size and its waveform. The waveform travels as text
// (an outgoing voice message's `media_shape`, an automation's voice step):
// one digit per level, "0" silent to "9" loudest, no separators.
//
// Only the record and its packed form live here so far; the recorder that
// makes takes (start, stop, discard, the level meter) joins this class when
// it is built.
#include <cstdint>
#include <string>
#include <vector>

namespace tavik {

class VoiceNote {
public:
    VoiceNote() = delete;

    struct Take {
        std::string path;           // absolute path of the audio file
        double seconds = 0;         // recorded length
        std::int64_t bytes = 0;     // file size when the recording stopped; 0 when unknown
        std::vector<double> shape;  // the waveform, levels from 0 to 1

        // Each level times 9, rounded half away from zero, as one digit;
        // "" for an empty shape. Levels outside 0...1 (and NaN) are held to
        // that range first, so every level stays exactly one digit and the
        // text unpacks to as many levels as it was packed from.
        std::string packed() const;
        // Every ASCII digit gives its value divided by 9, in order; every
        // other character (other scripts' digits included) is skipped.
        // Never fails.
        static std::vector<double> unpack(const std::string& text);

        bool operator==(const Take&) const = default;
    };
};

}  // namespace tavik
