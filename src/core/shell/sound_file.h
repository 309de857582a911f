#pragma once
// Audio files through libsndfile: the interface sounds are written as Core
// Audio Format files (32-bit float, mono), and any file libsndfile knows is
// read back as float samples for playback.
#include <filesystem>
#include <vector>

namespace tavik {

class SoundFile {
public:
    struct Contents {
        // Interleaved frames, `channels` samples each.
        std::vector<float> samples;
        int channels = 0;
        int sampleRate = 0;
    };

    // Writes every sample in one call, replacing any file at `path`. Throws
    // std::runtime_error with libsndfile's description when that fails.
    static void writeCaf(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate);
    // Throws std::runtime_error when the file cannot be opened or read whole.
    static Contents read(const std::filesystem::path& path);
};

}  // namespace tavik
