#include "ui/messaging/qt_audio_output.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace tavik {
namespace {

class QtAudioPlayer final : public AudioOutput::Player {
public:
    QtAudioPlayer() {
        player_.setAudioOutput(&audio_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia && finished_) finished_();
        });
    }
    ~QtAudioPlayer() override {
        finished_ = nullptr;
        QObject::disconnect(&player_, nullptr, nullptr, nullptr);
        player_.stop();
    }

    // Waits, without taking user input, until the file has loaded or failed.
    bool load(const QString& path, std::chrono::milliseconds wait) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        auto settled = [this] {
            const auto s = player_.mediaStatus();
            return player_.error() != QMediaPlayer::NoError || s == QMediaPlayer::LoadedMedia ||
                   s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::InvalidMedia;
        };
        auto quitWhenSettled = [&] {
            if (settled()) loop.quit();
        };
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &loop, quitWhenSettled);
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &loop, quitWhenSettled);
        player_.setSource(QUrl::fromLocalFile(path));
        if (!settled()) {
            timeout.start(static_cast<int>(wait.count()));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        const auto s = player_.mediaStatus();
        return player_.error() == QMediaPlayer::NoError &&
               (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia);
    }

    bool play() override {
        player_.play();
        return player_.error() == QMediaPlayer::NoError && player_.playbackState() == QMediaPlayer::PlayingState;
    }
    void pause() override { player_.pause(); }
    void stop() override { player_.stop(); }
    double currentTime() const override { return static_cast<double>(player_.position()) / 1000.0; }
    double duration() const override { return static_cast<double>(player_.duration()) / 1000.0; }
    void setRate(double rate) override { player_.setPlaybackRate(rate); }
    void setFinished(std::function<void()> finished) override { finished_ = std::move(finished); }

private:
    QAudioOutput audio_;  // outlives the player that plays through it
    QMediaPlayer player_;
    std::function<void()> finished_;
};

}  // namespace

QtAudioOutput::QtAudioOutput(std::chrono::milliseconds loadWait) : loadWait_(loadWait) {}

std::unique_ptr<AudioOutput::Player> QtAudioOutput::open(const std::string& path) {
    auto player = std::make_unique<QtAudioPlayer>();
    if (!player->load(QString::fromStdString(path), loadWait_)) return nullptr;
    return player;
}

}  // namespace tavik
