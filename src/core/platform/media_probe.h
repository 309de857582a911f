#pragma once
// What the program reads out of audio and video files: how long a recording
// lasts and the first picture of a video. Backed by the FFmpeg libraries; the
// files come from the network, so every answer is bounded and a file that
// cannot be read gives nothing rather than an error.
#include <filesystem>
#include <optional>
#include <string>

namespace tavik {

class MediaProbe {
public:
    // The playing time of the file's audio (or, without an audio stream, of
    // the whole file) in seconds; nothing when it cannot be opened or has no
    // length above zero.
    static std::optional<double> durationSeconds(const std::filesystem::path& file);

    // The first picture of the file's video stream, turned upright by the
    // stream's display rotation, as JPEG bytes at `quality` (0 to 1); nothing
    // when the file holds no decodable video.
    static std::optional<std::string> firstFrameJpeg(const std::filesystem::path& file, double quality);
};

}  // namespace tavik
