#pragma once
// What the program reads out of audio and video files: how long a recording
// lasts and the first picture of a video. Backed by the FFmpeg libraries; the
// files come from the network, so every answer is bounded and a file that
// cannot be read gives nothing rather than an error.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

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

    // A picture of the video as JPEG bytes with its pixel size.
    struct JpegFrame {
        std::string jpeg;
        int width = 0;
        int height = 0;
    };
    // The picture on show at `seconds` into the video (the last one when the
    // video is shorter), upright, scaled down so that its longer side is at
    // most `maxSide` (0: as stored), as JPEG at `quality` (0 to 1); nothing
    // when the file holds no decodable video.
    static std::optional<JpegFrame> frameJpegAt(const std::filesystem::path& file, double seconds, int maxSide,
                                                double quality);

    // The width and height of the file's video pictures as shown (turned by
    // the display rotation); nothing without a video stream of a known size.
    static std::optional<std::pair<int, int>> videoSize(const std::filesystem::path& file);
};

}  // namespace tavik
