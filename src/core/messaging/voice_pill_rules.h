#pragma once
// What a voice message pill shows, decided without drawing: which file it
// plays, its bars and which of them are lit, the length it shows, its
// transcript and its labels. The view reads these and the shared player.
#include <cstddef>
#include <string>
#include <vector>

namespace tavik {

class VoicePillRules {
public:
    VoicePillRules() = delete;

    static constexpr double kBarStep = 5.5;  // points of pill width per wanted bar
    static constexpr double kChrome = 112;   // the button, the length and the padding

    // What the shared player holds, as the pill reads it.
    struct Playback {
        std::string playing;  // the path sounding now
        std::string loaded;   // the path held, sounding or paused
        double duration = 0;  // seconds of the loaded file
        double progress = 0;  // played fraction, 0...1
    };

    // The pill's width for `maxBars` wanted bars, whatever is drawn.
    static double width(int maxBars);
    // The stored path, or else the voice file named after the message id in
    // the instagram media folder, or else "".
    static std::string resolvedPath(const std::string& path, const std::string& messageId);
    // The existing file the resolved path names in the media folders,
    // absolute; "" when there is none.
    static std::string localFile(const std::string& resolvedPath);
    // The recorded levels reduced to at most `maxBars` bars, or the seed's
    // waveform when the shape has no digit.
    static std::vector<double> heights(const std::string& shape, const std::string& seed, int maxBars);
    // The transcript trimmed; "" for the placeholders "voice message" and
    // "audio message" in any letter case.
    static std::string shownTranscript(const std::string& transcript);

    // This pill's file sounds now.
    static bool sounding(const std::string& localFile, const Playback& player);
    // Bar `index` of `count` lies in the played part of this pill's file.
    static bool lit(std::size_t index, std::size_t count, const std::string& localFile, const Playback& player);
    // The given length, or for "0:00" the loaded file's measured length while
    // this pill's file is the loaded one.
    static std::string shownDuration(const std::string& duration, const std::string& localFile, const Playback& player);
    // The play button takes presses: not while fetching, and only with a file
    // here or a link to fetch it from.
    static bool canPress(bool fetching, const std::string& localFile, const std::string& link);
    static std::string playLabel(bool sounding, const std::string& duration);
};

}  // namespace tavik
