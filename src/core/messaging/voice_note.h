#pragma once
// The voice-note recorder: records one short voice message into a mono AAC
// file in the workspace's "voice" folder, meters it ten times a second for
// the views (elapsed time, the latest level, a strip of the latest levels) and
// stops by itself at three minutes. A stop hands back a finished take: the
// file, its length, its size and a 56-level waveform.
//
// The waveform travels as text (an outgoing voice message's `media_shape`, an
// automation's voice step): one digit per level, "0" silent to "9" loudest, no
// separators.
//
// Everything runs on the views' thread. Faults are shown in `fault`, never
// thrown.
#include "core/platform/audio_recorder.h"
#include "core/util/observed.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class DelayScheduler;

class VoiceNote {
public:
    static constexpr double kTickSeconds = 0.1, kLongestSeconds = 180, kShortestSeconds = 0.4;
    static constexpr int kLiveBars = 120, kShapeBars = 56;

    struct Take {
        std::string path;           // absolute path of the audio file
        double seconds = 0;         // recorded length
        std::int64_t bytes = 0;     // file size when the recording stopped; 0 when unknown
        std::vector<double> shape;  // the waveform, levels from 0 to 1

        // A take worth sending: it has a file and lasted longer than 0.4 s.
        bool ok() const;
        // Each level times 9, rounded half away from zero, as one digit;
        // "" for an empty shape. Levels outside 0...1 (and NaN) are held to
        // that range first, so every level stays exactly one digit and the
        // text unpacks to as many levels as it was packed from.
        std::string packed() const;
        // Every ASCII digit gives its value divided by 9, in order; every
        // other character (other scripts' digits and numerals included) is
        // skipped, so no level comes out above 1. Never fails.
        static std::vector<double> unpack(const std::string& text);

        bool operator==(const Take&) const = default;
    };

    struct Options {
        AudioRecorder::Factory makeRecorder;  // null: AudioRecorder::microphone()
        std::filesystem::path folder;         // empty: the signed-in account's workspace folder + "voice"
    };

    // `ticks` runs the 0.1 s meter tick; it must outlive nothing: a tick that
    // fires after the recorder is gone does nothing.
    // (Two constructors rather than a defaulted argument: a nested struct's
    // member initializers cannot serve as a default inside its own class.)
    explicit VoiceNote(DelayScheduler& ticks);
    VoiceNote(DelayScheduler& ticks, Options options);
    ~VoiceNote();
    VoiceNote(const VoiceNote&) = delete;
    VoiceNote& operator=(const VoiceNote&) = delete;

    const Observed<bool>& recording() const { return recording_; }
    // The recorder's current time at the latest tick; 0 from `start`, kept after a stop.
    const Observed<double>& elapsed() const { return elapsed_; }
    // The latest level, 0 to 1; 0 from `start` and after a stop.
    const Observed<double>& level() const { return level_; }
    // The latest fault sentence; emptied by `start`.
    const Observed<std::string>& fault() const { return fault_; }
    // The latest levels, oldest first, at most 120.
    const Observed<std::vector<double>>& live() const { return live_; }
    // The take the latest stop kept (also the automatic stop at 180 s); none from `start` on.
    const Observed<std::optional<Take>>& finished() const { return finished_; }

    // Begins a recording; does nothing while one runs.
    void start();
    // Ends the recording and answers the take, or nothing when nothing was
    // recording or it lasted 0.4 s or less (its file is then deleted).
    std::optional<Take> stop();
    // Deletes the take's file (when it has a path); failures are ignored.
    static void discard(const Take& take);

    // One meter tick: level, live strip, elapsed time, the automatic stop.
    void sample();

    // "m:ss" of the seconds rounded half away from zero; "0:00" for a
    // negative, infinite or NaN value.
    static std::string mmss(double seconds);
    // `levels` to `bars` values: padded with zeros when there are no more
    // levels than bars, else the largest level of each of `bars` even spans;
    // empty for a bar count of 0 or less.
    static std::vector<double> envelope(const std::vector<double>& levels, int bars);
    // The voice pill's bars: `levels` unchanged when `count` is 0 or less or
    // not below their number, else the largest level of each of `count`
    // buckets cut at exact integer quotients. Never lengthens the list.
    static std::vector<double> resample(const std::vector<double>& levels, int count);

    // The level of a meter reading: 0 at or below -55 dB, rising linearly to
    // 1 at 0 dB and above; NaN reads as 1.
    static double levelOf(float decibels);

private:
    void armTick(std::uint64_t timer);
    std::filesystem::path folder() const;

    DelayScheduler& ticks_;
    Options options_;
    Observed<bool> recording_{false};
    Observed<double> elapsed_{0.0};
    Observed<double> level_{0.0};
    Observed<std::string> fault_;
    Observed<std::vector<double>> live_;
    Observed<std::optional<Take>> finished_;
    std::unique_ptr<AudioRecorder> recorder_;
    std::optional<std::filesystem::path> url_;
    std::vector<double> peaks_;
    // The current tick timer; bumped whenever a timer is started or dropped,
    // so a firing of an older one finds it no longer current.
    std::uint64_t timer_ = 0;
    // Held weakly by each scheduled tick: the recorder may be destroyed
    // between ticks.
    std::shared_ptr<VoiceNote*> self_;
};

}  // namespace tavik
