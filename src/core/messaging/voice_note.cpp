#include "core/messaging/voice_note.h"

#include "core/store/data_store.h"
#include "core/util/delay_scheduler.h"
#include "core/util/uuid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace tavik {
namespace fs = std::filesystem;

namespace {

constexpr double kMeterFloor = -55;  // dB of average power at or below which nothing counts as sound

}  // namespace

bool VoiceNote::Take::ok() const { return !path.empty() && seconds > kShortestSeconds; }

std::string VoiceNote::Take::packed() const {
    std::string out;
    out.reserve(shape.size());
    for (double level : shape) {
        // NaN compares false both ways and lands on 0.
        const double held = level >= 1 ? 1.0 : (level > 0 ? level : 0.0);
        out += static_cast<char>('0' + static_cast<int>(std::round(held * 9)));
    }
    return out;
}

std::vector<double> VoiceNote::Take::unpack(const std::string& text) {
    std::vector<double> levels;
    levels.reserve(text.size());
    for (char c : text) {
        if (c >= '0' && c <= '9') levels.push_back((c - '0') / 9.0);
    }
    return levels;
}

VoiceNote::VoiceNote(DelayScheduler& ticks) : VoiceNote(ticks, Options{}) {}

VoiceNote::VoiceNote(DelayScheduler& ticks, Options options)
    : ticks_(ticks), options_(std::move(options)), self_(std::make_shared<VoiceNote*>(this)) {
    if (!options_.makeRecorder) options_.makeRecorder = AudioRecorder::microphone();
}

VoiceNote::~VoiceNote() {
    self_.reset();
    // A recording still running when its owner goes away is ended so the
    // capture thread and the file are closed; the file stays for its caller
    // to find or not, as after any stop.
    if (recorder_) recorder_->stop();
}

fs::path VoiceNote::folder() const {
    return options_.folder.empty() ? DataStore::nativeDir() / "voice" : options_.folder;
}

void VoiceNote::start() {
    if (recording_.get()) return;
    fault_ = std::string();
    elapsed_ = 0.0;
    level_ = 0.0;
    peaks_.clear();
    live_ = std::vector<double>();
    finished_ = std::nullopt;

    const fs::path dir = folder();
    std::error_code ignored;
    fs::create_directories(dir, ignored);  // a real failure shows when the recorder opens the file
    const fs::path file = dir / ("vn_" + uuidV4(UuidCase::upper).substr(0, 12) + ".m4a");

    std::string error;
    std::unique_ptr<AudioRecorder> recorder = options_.makeRecorder(file, error);
    if (!recorder) {
        fault_ = "Could not record: " + error;
        return;
    }
    if (!recorder->record()) {
        fault_ = std::string("The microphone could not be started.");
        recorder.reset();
        fs::remove(file, ignored);  // whatever the failed start left behind
        return;
    }
    recorder_ = std::move(recorder);
    url_ = file;
    recording_ = true;
    armTick(++timer_);
}

void VoiceNote::armTick(std::uint64_t timer) {
    // A repeating timer: each firing sets up the next one while its timer is
    // still the current one, then samples. The firing holds the recorder
    // weakly, so one that comes after the recorder is gone does nothing.
    std::weak_ptr<VoiceNote*> weak = self_;
    ticks_.after(kTickSeconds, [weak, timer] {
        const auto self = weak.lock();
        if (!self) return;
        VoiceNote& note = **self;
        if (note.timer_ != timer) return;  // that timer was dropped
        note.armTick(timer);
        note.sample();
    });
}

void VoiceNote::sample() {
    if (!recorder_ || !recorder_->isRecording()) return;
    const double level = levelOf(recorder_->averagePower());
    level_ = level;
    peaks_.push_back(level);
    const std::size_t from = peaks_.size() > static_cast<std::size_t>(kLiveBars) ? peaks_.size() - kLiveBars : 0;
    live_ = std::vector<double>(peaks_.begin() + static_cast<std::ptrdiff_t>(from), peaks_.end());
    elapsed_ = recorder_->currentTime();
    if (elapsed_.get() >= kLongestSeconds) finished_ = stop();
}

double VoiceNote::levelOf(float decibels) {
    const double p = decibels;
    if (std::isnan(p)) return 1;
    if (p < kMeterFloor) return 0;
    return std::min((p - kMeterFloor) / -kMeterFloor, 1.0);
}

std::optional<VoiceNote::Take> VoiceNote::stop() {
    ++timer_;
    if (!recorder_ || !url_) {
        recording_ = false;
        return std::nullopt;
    }
    const double seconds = recorder_->currentTime();
    recorder_->stop();
    recorder_.reset();
    recording_ = false;
    level_ = 0.0;

    const std::string path = url_->string();
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(*url_, ec);
    const std::int64_t bytes = ec ? 0 : static_cast<std::int64_t>(size);
    Take take{path, seconds, bytes, envelope(peaks_, kShapeBars)};
    if (take.ok()) {
        finished_ = take;
        return take;
    }
    fs::remove(*url_, ec);
    return std::nullopt;
}

void VoiceNote::discard(const Take& take) {
    if (take.path.empty()) return;
    std::error_code ignored;
    fs::remove(take.path, ignored);
}

std::string VoiceNote::mmss(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    const long long whole = std::llround(std::min(seconds, 1e15));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::vector<double> VoiceNote::envelope(const std::vector<double>& levels, int bars) {
    if (bars <= 0) return {};
    const std::size_t n = levels.size();
    const auto count = static_cast<std::size_t>(bars);
    if (count >= n) {
        std::vector<double> out = levels;
        out.resize(count, 0.0);
        return out;
    }
    std::vector<double> out;
    out.reserve(count);
    const double step = static_cast<double>(n) / bars;
    for (std::size_t i = 0; i < count; ++i) {
        const auto lo = static_cast<std::size_t>(step * static_cast<double>(i));
        const auto hi = static_cast<std::size_t>(step * static_cast<double>(i + 1));
        const std::size_t end = std::max(lo + 1, std::min(n, hi));
        out.push_back(*std::max_element(levels.begin() + static_cast<std::ptrdiff_t>(lo),
                                        levels.begin() + static_cast<std::ptrdiff_t>(std::min(end, n))));
    }
    return out;
}

std::vector<double> VoiceNote::resample(const std::vector<double>& levels, int count) {
    const std::size_t n = levels.size();
    if (count <= 0 || static_cast<std::size_t>(count) >= n) return levels;
    const auto c = static_cast<std::size_t>(count);
    std::vector<double> out;
    out.reserve(c);
    for (std::size_t i = 0; i < c; ++i) {
        const std::size_t lo = (n * i) / c;
        const std::size_t hi = (n * (i + 1)) / c;
        const std::size_t end = std::min(n, std::max(lo + 1, hi));
        out.push_back(*std::max_element(levels.begin() + static_cast<std::ptrdiff_t>(lo),
                                        levels.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    return out;
}

}  // namespace tavik
