#include "ui/shell/qt_sound_output.h"

#include "core/platform/system_log.h"
#include "core/shell/sound_file.h"
#include "core/util/main_thread.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavik {

namespace {

QByteArray interfaceSoundBytes(const std::vector<float>& samples, QAudioFormat::SampleFormat format) {
    if (format == QAudioFormat::Float) {
        return QByteArray(reinterpret_cast<const char*>(samples.data()),
                          static_cast<qsizetype>(samples.size() * sizeof(float)));
    }
    QByteArray bytes(static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(bytes.data());
    for (size_t i = 0; i < samples.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    return bytes;
}

void noteSilentInterfaceSounds() {
    static std::once_flag once;
    std::call_once(once, [] { systemLog("tavik.native: no audio output device; interface sounds are silent"); });
}

// The Qt side of one sound. It belongs to the main thread: made there, used
// there, and handed back there to be deleted when the last holder lets go
// elsewhere.
class QtSoundSink {
public:
    QtSoundSink(SoundFile::Contents contents, float volume) : contents_(std::move(contents)), volume_(volume) {}
    ~QtSoundSink() {
        if (!sink_) return;
        if (QThread::currentThread() == sink_->thread()) {
            sink_->stop();
            sink_.reset();
            buffer_.reset();
        } else {
            // Deleted in this order on the main thread: the sink, then what it reads.
            sink_.release()->deleteLater();
            buffer_.release()->deleteLater();
        }
    }

    bool ensure() {
        if (sink_) return true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            noteSilentInterfaceSounds();
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(contents_.sampleRate);
        format.setChannelCount(contents_.channels);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
        buffer_ = std::make_unique<QBuffer>();
        buffer_->setData(interfaceSoundBytes(contents_.samples, format.sampleFormat()));
        buffer_->open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setVolume(volume_);
        return true;
    }

    void restart() {
        if (!ensure()) return;
        sink_->stop();
        buffer_->seek(0);
        sink_->start(buffer_.get());
    }

private:
    SoundFile::Contents contents_;
    float volume_;
    std::unique_ptr<QBuffer> buffer_;  // outlives the sink that reads it
    std::unique_ptr<QAudioSink> sink_;
};

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer(SoundFile::Contents contents, float volume)
        : sink_(std::make_shared<QtSoundSink>(std::move(contents), volume)) {
        // Made ahead of the first play, so that a play starts at once.
        MainThread::post([weak = std::weak_ptr<QtSoundSink>(sink_)] {
            if (auto sink = weak.lock()) sink->ensure();
        });
    }

    void restart() override { sink_->restart(); }

private:
    std::shared_ptr<QtSoundSink> sink_;
};

}  // namespace

std::unique_ptr<SoundPlayer> QtSoundOutput::open(const std::filesystem::path& file, float volume) {
    return std::make_unique<QtSoundPlayer>(SoundFile::read(file), volume);
}

std::filesystem::path QtSoundOutput::shippedSoundsFolder() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "sounds";
}

}  // namespace tavik
