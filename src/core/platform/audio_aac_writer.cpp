#include "core/platform/audio_aac_writer.h"

#include "core/platform/audio_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace tavik {
namespace {

std::string aacErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct AudioAacWriter::Parts {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    std::vector<float> pending;  // samples of the frame being filled
    std::size_t frameSize = 0;
    std::int64_t pts = 0;  // samples handed to the encoder

    ~Parts() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

AudioAacWriter::AudioAacWriter(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

AudioAacWriter::~AudioAacWriter() { finish(); }

std::unique_ptr<AudioAacWriter> AudioAacWriter::open(const std::filesystem::path& file, std::string& error) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    auto parts = std::make_unique<Parts>();
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) {
        error = "No AAC encoder is available.";
        return nullptr;
    }
    int rc = avformat_alloc_output_context2(&parts->format, nullptr, "ipod", nullptr);
    if (rc < 0 || !parts->format) {
        error = aacErrorText(rc);
        return nullptr;
    }
    parts->codec = avcodec_alloc_context3(aac);
    parts->stream = avformat_new_stream(parts->format, nullptr);
    parts->frame = av_frame_alloc();
    parts->packet = av_packet_alloc();
    if (!parts->codec || !parts->stream || !parts->frame || !parts->packet) {
        error = aacErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    AVCodecContext* c = parts->codec;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = AudioRecorder::kSampleRate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bit_rate = AudioRecorder::kBitRate;
    c->time_base = AVRational{1, AudioRecorder::kSampleRate};
    if (parts->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(c, aac, nullptr)) < 0 ||
        (rc = avcodec_parameters_from_context(parts->stream->codecpar, c)) < 0) {
        error = aacErrorText(rc);
        return nullptr;
    }
    parts->stream->time_base = c->time_base;
    parts->frameSize = c->frame_size > 0 ? static_cast<std::size_t>(c->frame_size) : 1024;
    parts->pending.reserve(parts->frameSize);
    AVFrame* f = parts->frame;
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = AudioRecorder::kSampleRate;
    f->nb_samples = static_cast<int>(parts->frameSize);
    if ((rc = av_channel_layout_copy(&f->ch_layout, &c->ch_layout)) < 0 || (rc = av_frame_get_buffer(f, 0)) < 0) {
        error = aacErrorText(rc);
        return nullptr;
    }

    // The "file:" scheme keeps a path with a colon in it from being read as
    // some other protocol's address.
    const std::string url = "file:" + file.string();
    if ((rc = avio_open(&parts->format->pb, url.c_str(), AVIO_FLAG_WRITE)) < 0) {
        error = aacErrorText(rc);
        return nullptr;
    }
    if ((rc = avformat_write_header(parts->format, nullptr)) < 0) {
        error = aacErrorText(rc);
        return nullptr;
    }
    parts->headerWritten = true;
    return std::unique_ptr<AudioAacWriter>(new AudioAacWriter(std::move(parts)));
}

bool AudioAacWriter::write(const float* samples, std::size_t count) {
    if (failed_ || finished_) return false;
    samples_ += count;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = samples[i];
        power_.sumSquares += s * s;
    }
    power_.count += count;
    Parts& p = *parts_;
    while (count > 0) {
        const std::size_t room = p.frameSize - p.pending.size();
        const std::size_t take = std::min(room, count);
        p.pending.insert(p.pending.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (p.pending.size() == p.frameSize && !encodeFrame(false)) return false;
    }
    return true;
}

bool AudioAacWriter::encodeFrame(bool flush) {
    Parts& p = *parts_;
    int rc = 0;
    if (!p.pending.empty()) {
        // The encoder may still hold the previous frame's buffer.
        p.frame->nb_samples = static_cast<int>(p.frameSize);
        if (av_frame_make_writable(p.frame) < 0) return failed_ = true, false;
        p.frame->nb_samples = static_cast<int>(p.pending.size());
        std::memcpy(p.frame->data[0], p.pending.data(), p.pending.size() * sizeof(float));
        p.frame->pts = p.pts;
        p.pts += static_cast<std::int64_t>(p.pending.size());
        p.pending.clear();
        if (avcodec_send_frame(p.codec, p.frame) < 0) return failed_ = true, false;
    }
    if (flush && avcodec_send_frame(p.codec, nullptr) < 0) return failed_ = true, false;
    while ((rc = avcodec_receive_packet(p.codec, p.packet)) >= 0) {
        av_packet_rescale_ts(p.packet, p.codec->time_base, p.stream->time_base);
        p.packet->stream_index = p.stream->index;
        if (av_interleaved_write_frame(p.format, p.packet) < 0) return failed_ = true, false;
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) return failed_ = true, false;
    return true;
}

bool AudioAacWriter::finish() {
    if (finished_) return !failed_;
    finished_ = true;
    Parts& p = *parts_;
    if (!failed_) encodeFrame(true);
    if (p.headerWritten && av_write_trailer(p.format) < 0) failed_ = true;
    if (p.format->pb && avio_closep(&p.format->pb) < 0) failed_ = true;
    return !failed_;
}

AudioAacWriter::Power AudioAacWriter::takePower() { return std::exchange(power_, Power{}); }

float AudioAacWriter::decibels(const Power& window) {
    if (window.count == 0) return -160.0f;
    const double mean = window.sumSquares / static_cast<double>(window.count);
    if (mean <= 1e-16) return -160.0f;
    return static_cast<float>(std::max(10.0 * std::log10(mean), -160.0));
}

}  // namespace tavik
