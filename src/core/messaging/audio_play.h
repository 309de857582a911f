#pragma once
// Plays voice notes, one file at a time per instance: a voice-note control
// keeps its own and toggles it with the absolute path of its audio file.
//
// Three states follow from the fields: idle (nothing loaded), sounding
// (`playing` equals `loaded`) and paused (`loaded` set, `playing` empty).
// A pause keeps the player, so the next toggle of the same path resumes where
// it stopped. The rate (1, 1.5 or 2) belongs to the instance and outlives
// every file. Used on the main thread only; the output's end-of-file callback
// may come from anywhere and is handed to the main thread.
#include "core/messaging/audio_output.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavik {

class DelayScheduler;

class AudioPlay {
public:
    // How often progress is read while a file sounds.
    static constexpr double kTickSeconds = 0.1;

    AudioPlay(AudioOutput& output, DelayScheduler& delays);
    ~AudioPlay();
    AudioPlay(const AudioPlay&) = delete;
    AudioPlay& operator=(const AudioPlay&) = delete;

    // The path that sounds now; empty when nothing sounds.
    const Observed<std::string>& playing() const { return playing_; }
    // The path the player holds, sounding or paused; empty when idle.
    const Observed<std::string>& loaded() const { return loaded_; }
    // Seconds of the loaded file.
    const Observed<double>& duration() const { return duration_; }
    // The played fraction of the loaded file, 0 to 1.
    const Observed<double>& progress() const { return progress_; }
    const Observed<double>& rate() const { return rate_; }

    // Pauses the path when it sounds, resumes it when it is paused, and
    // otherwise stops what is loaded and plays the path from its start. A
    // file that cannot be played leaves the player idle.
    void toggle(const std::string& path);
    // 1 -> 1.5 -> 2 -> 1, applied at once to a sounding or paused file.
    void cycleRate();
    // "1x", "1.5x" or "2x", for the speed button.
    std::string rateLabel() const;
    // Stops and forgets the loaded file; the rate stays.
    void stop();

    bool hasPlayer() const { return player_ != nullptr; }
    bool ticking() const { return ticking_; }

private:
    void startTicker();
    void stopTicker();
    void scheduleTick(std::uint64_t generation);
    void tick(std::uint64_t generation);
    void finished(std::uint64_t playerGeneration);

    AudioOutput& output_;
    DelayScheduler& delays_;
    Observed<std::string> playing_;
    Observed<std::string> loaded_;
    Observed<double> duration_{0.0};
    Observed<double> progress_{0.0};
    Observed<double> rate_{1.0};
    std::unique_ptr<AudioOutput::Player> player_;
    // Which player an end-of-file report is about: one that was dropped
    // before its report arrived stops nothing.
    std::uint64_t playerGeneration_ = 0;
    bool ticking_ = false;
    std::uint64_t tickerGeneration_ = 0;
    PostGuard alive_;
};

}  // namespace tavik
