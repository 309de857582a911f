#include "core/platform/audio_recorder.h"

#include "core/platform/audio_aac_writer.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace tavik {
namespace {

// Samples read from the sound server at a time: 20 ms, so a stop waits at
// most that long for the capture thread.
constexpr std::size_t kCaptureChunk = AudioRecorder::kSampleRate / 50;

// Captures from the sound server's default source on a thread of its own and
// encodes as it goes; the views' thread reads the time and the meter.
class MicrophoneRecorder final : public AudioRecorder {
public:
    MicrophoneRecorder(pa_simple* server, std::unique_ptr<AudioAacWriter> writer)
        : server_(server), writer_(std::move(writer)) {}
    ~MicrophoneRecorder() override {
        stop();
        if (server_) pa_simple_free(server_);
    }

    bool record() override {
        if (started_) return false;  // one recorder makes one file
        started_ = true;
        running_ = true;
        worker_ = std::thread([this] { capture(); });
        return true;
    }
    bool isRecording() const override { return running_.load(); }
    double currentTime() override {
        std::lock_guard lock(mutex_);
        return static_cast<double>(writer_->samples()) / kSampleRate;
    }
    float averagePower() override {
        std::lock_guard lock(mutex_);
        return AudioAacWriter::decibels(writer_->takePower());
    }
    void stop() override {
        stopping_ = true;
        if (worker_.joinable()) worker_.join();
        running_ = false;
        std::lock_guard lock(mutex_);
        writer_->finish();
    }

private:
    void capture() {
        std::vector<float> chunk(kCaptureChunk);
        while (!stopping_.load()) {
            int error = 0;
            if (pa_simple_read(server_, chunk.data(), chunk.size() * sizeof(float), &error) < 0) break;
            std::lock_guard lock(mutex_);
            if (!writer_->write(chunk.data(), chunk.size())) break;
        }
        // Stopped on its own (the server went away, the disk filled): the
        // views see `isRecording` false and stop sampling.
        running_ = false;
    }

    pa_simple* server_;
    std::unique_ptr<AudioAacWriter> writer_;
    std::mutex mutex_;  // guards the writer between the capture thread and the views
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    bool started_ = false;
};

// A sine produced as the injected clock moves: the samples that fell due
// since the last question are encoded when the recorder is asked anything.
class ToneRecorder final : public AudioRecorder {
public:
    ToneRecorder(const Clock& clock, double hz, std::unique_ptr<AudioAacWriter> writer)
        : clock_(clock), hz_(hz), writer_(std::move(writer)) {}
    ~ToneRecorder() override { stop(); }

    bool record() override {
        if (started_) return false;
        started_ = true;
        recording_ = true;
        startedAt_ = clock_.now();
        return true;
    }
    bool isRecording() const override { return recording_; }
    double currentTime() override {
        pull();
        return static_cast<double>(writer_->samples()) / kSampleRate;
    }
    float averagePower() override {
        pull();
        return AudioAacWriter::decibels(writer_->takePower());
    }
    void stop() override {
        pull();
        recording_ = false;
        writer_->finish();
    }

private:
    void pull() {
        if (!recording_) return;
        // Paced in whole milliseconds (24 samples each): a clock reading near
        // 1.7e9 s carries about 2e-7 s of rounding per step, which would
        // otherwise leave 2 s on the clock a sample short and 180 s a few.
        const double millis = std::round((clock_.now() - startedAt_) * 1000);
        if (!(millis > 0)) return;
        const std::size_t target = static_cast<std::size_t>(millis) * (kSampleRate / 1000);
        std::vector<float> chunk;
        while (produced_ < target) {
            const std::size_t count = std::min<std::size_t>(target - produced_, 4096);
            chunk.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(produced_ + i) / kSampleRate;
                chunk[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz_ * t));
            }
            produced_ += count;
            if (!writer_->write(chunk.data(), count)) {
                recording_ = false;
                return;
            }
        }
    }

    const Clock& clock_;
    double hz_;
    std::unique_ptr<AudioAacWriter> writer_;
    double startedAt_ = 0;
    std::size_t produced_ = 0;
    bool started_ = false;
    bool recording_ = false;
};

}  // namespace

AudioRecorder::Factory AudioRecorder::microphone() {
    return [](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<AudioRecorder> {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kSampleRate, 1};
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(-1);
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(kCaptureChunk * sizeof(float));
        int code = 0;
        // The default source (PULSE_SOURCE chooses another one).
        pa_simple* server =
            pa_simple_new(nullptr, "Tavik", PA_STREAM_RECORD, nullptr, "Voice note", &spec, nullptr, &buffer, &code);
        if (!server) {
            error = pa_strerror(code);
            return nullptr;
        }
        std::unique_ptr<AudioAacWriter> writer = AudioAacWriter::open(file, error);
        if (!writer) {
            pa_simple_free(server);
            return nullptr;
        }
        return std::make_unique<MicrophoneRecorder>(server, std::move(writer));
    };
}

AudioRecorder::Factory AudioRecorder::tone(const Clock& clock, double hz) {
    return [&clock, hz](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<AudioRecorder> {
        std::unique_ptr<AudioAacWriter> writer = AudioAacWriter::open(file, error);
        if (!writer) return nullptr;
        return std::make_unique<ToneRecorder>(clock, hz, std::move(writer));
    };
}

}  // namespace tavik
