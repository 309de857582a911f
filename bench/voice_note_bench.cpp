// The voice-note recorder's two costs against their budgets:
// - encoding three minutes of 24 kHz mono to AAC in an .m4a file (the tone
//   source: a sine generated and encoded as a clock moves), against the
//   audio's own length (aim: at least 50x real time);
// - one meter tick (`VoiceNote::sample`) across a whole three-minute
//   recording, against its 100 ms period (aim: under 1 ms), once with a
//   recorder that only answers the meter (the microphone form's share on the
//   views' thread, its encoding runs on its own thread) and once with the
//   tone source, whose tick also encodes the 0.1 s that fell due.
// Run by hand on a Release build:
//   build-bench/bench/bench_voice_note_bench
#include "bench_ratio.h"
#include "core/messaging/voice_note.h"
#include "core/platform/audio_recorder.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tavik::bench::BenchClock;
using tavik::bench::msSince;

constexpr int kRounds = 5;
constexpr double kSeconds = tavik::VoiceNote::kLongestSeconds;

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "voice_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Answers a steady meter and a time moving 0.1 s per reading.
struct MeterOnly final : tavik::AudioRecorder {
    bool record() override { return on = true; }
    bool isRecording() const override { return on; }
    double currentTime() override { return reads * 0.1; }
    float averagePower() override { return static_cast<float>(-20 - (++reads % 30)); }
    void stop() override { on = false; }
    bool on = false;
    int reads = 0;
};

}  // namespace

int main() {
    Folder folder;

    // Encoding: three minutes of tone at once.
    std::vector<double> encodeMs;
    for (int round = 0; round < kRounds; ++round) {
        tavik::ManualClock clock(0);
        std::string error;
        auto recorder = tavik::AudioRecorder::tone(clock, 440)(folder.path / "encode.m4a", error);
        if (!recorder || !recorder->record()) return 1;
        const auto start = BenchClock::now();
        clock.advance(kSeconds);
        recorder->stop();
        encodeMs.push_back(msSince(start));
    }
    const auto encode = tavik::bench::spread(encodeMs);
    std::printf(
        "encode %.0f s of 24 kHz mono to AAC: min %.1f ms (%.0fx real time), median %.1f ms (%.0fx) "
        "(aim: at least 50x); file %ju bytes\n",
        kSeconds, encode.min, kSeconds * 1000 / encode.min, encode.median, kSeconds * 1000 / encode.median,
        static_cast<std::uintmax_t>(fs::file_size(folder.path / "encode.m4a")));

    // Ticks: every tick of a three-minute recording, timed one by one.
    auto ticks = [&](const char* what, tavik::AudioRecorder::Factory make, tavik::ManualClock& clock) {
        tavik::ManualDelayScheduler scheduler;
        tavik::VoiceNote note(scheduler, {std::move(make), folder.path / "ticks"});
        note.start();
        std::vector<double> ms;
        while (note.recording().get()) {
            clock.advance(tavik::VoiceNote::kTickSeconds);
            const auto start = BenchClock::now();
            note.sample();
            ms.push_back(msSince(start));
        }
        const auto s = tavik::bench::spread(ms);
        double worst = 0;
        for (double m : ms) worst = std::max(worst, m);
        std::printf("%s: %zu ticks, min %.4f ms, median %.4f ms, worst %.4f ms (budget 100 ms, aim: under 1 ms)\n",
                    what, ms.size(), s.min, s.median, worst);
        if (auto take = note.finished().get()) tavik::VoiceNote::discard(*take);
    };
    tavik::ManualClock meterClock(0);
    ticks(
        "tick, meter only", [](const fs::path&, std::string&) { return std::make_unique<MeterOnly>(); }, meterClock);
    tavik::ManualClock toneClock(0);
    ticks("tick, tone source encoding its 0.1 s", tavik::AudioRecorder::tone(toneClock, 440), toneClock);
    return 0;
}
