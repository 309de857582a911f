#pragma once
// Writes mono float samples (-1...1) at 24,000 Hz as AAC at 48 kbit/s into an
// MPEG-4 audio file, and keeps the running power of what it was given for the
// level meter. Not thread-safe: one writer is fed from one thread at a time.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace tavik {

class AudioAacWriter {
public:
    // Opens `file` for writing and writes its header; nullptr with `error`
    // set when the encoder or the file cannot be opened.
    static std::unique_ptr<AudioAacWriter> open(const std::filesystem::path& file, std::string& error);
    ~AudioAacWriter();
    AudioAacWriter(const AudioAacWriter&) = delete;
    AudioAacWriter& operator=(const AudioAacWriter&) = delete;

    // Encodes whole frames as they fill; false once writing has failed.
    bool write(const float* samples, std::size_t count);
    // Encodes what is left, drains the encoder and completes the file.
    // Harmless twice.
    bool finish();

    // Samples given so far.
    std::size_t samples() const { return samples_; }

    // Sum of squares and count of samples since the previous call, reset by
    // the call: the meter's window.
    struct Power {
        double sumSquares = 0;
        std::size_t count = 0;
    };
    Power takePower();
    // The average power of a window in dB of full scale; -160 for silence or
    // an empty window.
    static float decibels(const Power& window);

private:
    struct Parts;
    explicit AudioAacWriter(std::unique_ptr<Parts> parts);
    bool encodeFrame(bool flush);

    std::unique_ptr<Parts> parts_;
    std::size_t samples_ = 0;
    Power power_;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace tavik
