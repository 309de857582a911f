#include "core/messaging/audio_play.h"

#include "core/util/delay_scheduler.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tavik {

AudioPlay::AudioPlay(AudioOutput& output, DelayScheduler& delays) : output_(output), delays_(delays) {}

AudioPlay::~AudioPlay() {
    stopTicker();
    if (player_) player_->stop();
    player_.reset();  // silences its callback before the rest goes
}

void AudioPlay::toggle(const std::string& path) {
    if (path == playing_.get()) {
        if (player_) player_->pause();
        playing_ = std::string();
        stopTicker();
        return;
    }
    if (path == loaded_.get() && player_) {
        if (player_->play()) {
            playing_ = path;
            startTicker();
        }
        return;
    }

    stop();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    auto player = output_.open(path);
    if (!player) return;
    const std::uint64_t generation = ++playerGeneration_;
    player->setFinished([this, alive = alive_.watch(), generation] {
        MainThread::post([this, alive, generation] {
            if (!alive.expired()) finished(generation);
        });
    });
    player->setRate(rate_.get());
    if (!player->play()) return;

    player_ = std::move(player);
    loaded_ = path;
    duration_ = player_->duration();
    playing_ = path;
    progress_ = 0.0;
    startTicker();
}

void AudioPlay::cycleRate() {
    const double now = rate_.get();
    rate_ = now == 1.0 ? 1.5 : now == 1.5 ? 2.0 : 1.0;
    if (player_) player_->setRate(rate_.get());
}

std::string AudioPlay::rateLabel() const {
    if (rate_.get() == 1.5) return "1.5x";
    if (rate_.get() == 2.0) return "2x";
    return "1x";
}

void AudioPlay::stop() {
    stopTicker();
    if (player_) {
        player_->stop();
        player_.reset();
    }
    playing_ = std::string();
    loaded_ = std::string();
    duration_ = 0.0;
    progress_ = 0.0;
}

void AudioPlay::startTicker() {
    stopTicker();
    ticking_ = true;
    scheduleTick(tickerGeneration_);
}

void AudioPlay::stopTicker() {
    ++tickerGeneration_;
    ticking_ = false;
}

void AudioPlay::scheduleTick(std::uint64_t generation) {
    delays_.after(kTickSeconds, [this, alive = alive_.watch(), generation] {
        if (alive.expired()) return;
        tick(generation);
    });
}

void AudioPlay::tick(std::uint64_t generation) {
    if (generation != tickerGeneration_) return;  // a ticker stopped since
    if (player_) {
        const double length = player_->duration();
        progress_ = length > 0 ? player_->currentTime() / length : 0.0;
    }
    scheduleTick(generation);
}

void AudioPlay::finished(std::uint64_t playerGeneration) {
    // Whether the file ended well or not, the player is done with it.
    if (player_ && playerGeneration == playerGeneration_) stop();
}

}  // namespace tavik
