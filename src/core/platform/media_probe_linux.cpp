#include "core/platform/media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavik {
namespace {

// A picture larger than this on either side is not a video we show.
constexpr int kProbeLargestSide = 16384;
// Packets read while looking for the first picture before giving up.
constexpr int kProbePacketBudget = 4096;

void quietFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct ProbeFormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct ProbeCodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ProbeFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ProbePacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ProbeScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using ProbeFormat = std::unique_ptr<AVFormatContext, ProbeFormatClose>;
using ProbeCodec = std::unique_ptr<AVCodecContext, ProbeCodecFree>;
using ProbeFrame = std::unique_ptr<AVFrame, ProbeFrameFree>;
using ProbePacket = std::unique_ptr<AVPacket, ProbePacketFree>;
using ProbeScale = std::unique_ptr<SwsContext, ProbeScaleFree>;

ProbeFormat openProbeInput(const std::filesystem::path& file) {
    quietFfmpeg();
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return nullptr;
    ProbeFormat format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    return format;
}

// Tightly packed RGB rows.
struct ProbeRgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

ProbeRgb probeRotated(const ProbeRgb& in, int quarterTurns) {
    if (quarterTurns == 0) return in;
    ProbeRgb out;
    const bool swap = quarterTurns % 2 != 0;
    out.width = swap ? in.height : in.width;
    out.height = swap ? in.width : in.height;
    out.pixels.resize(in.pixels.size());
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int nx = x, ny = y;
            if (quarterTurns == 1) {  // clockwise
                nx = in.height - 1 - y;
                ny = x;
            } else if (quarterTurns == 2) {
                nx = in.width - 1 - x;
                ny = in.height - 1 - y;
            } else {
                nx = y;
                ny = in.width - 1 - x;
            }
            const auto* from = &in.pixels[(static_cast<std::size_t>(y) * in.width + x) * 3];
            auto* to = &out.pixels[(static_cast<std::size_t>(ny) * out.width + nx) * 3];
            std::copy(from, from + 3, to);
        }
    }
    return out;
}

// The frame as RGB, scaled down so that its longer side is at most `maxSide`
// (0: as stored).
std::optional<ProbeRgb> probeToRgb(const AVFrame& frame, int maxSide = 0) {
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kProbeLargestSide || frame.height > kProbeLargestSide)
        return std::nullopt;
    int width = frame.width;
    int height = frame.height;
    if (const int longer = std::max(width, height); maxSide > 0 && longer > maxSide) {
        const double factor = static_cast<double>(maxSide) / longer;
        width = std::max(1, static_cast<int>(std::lround(width * factor)));
        height = std::max(1, static_cast<int>(std::lround(height * factor)));
    }
    ProbeScale scale(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width, height,
                                    AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scale) return std::nullopt;
    ProbeRgb rgb;
    rgb.width = width;
    rgb.height = height;
    rgb.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* planes[4] = {rgb.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 3, 0, 0, 0};
    if (sws_scale(scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) != height)
        return std::nullopt;
    return rgb;
}

std::optional<std::string> probeEncodeJpeg(const ProbeRgb& rgb, double quality) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return std::nullopt;
    ProbeCodec encoder(avcodec_alloc_context3(codec));
    if (!encoder) return std::nullopt;
    encoder->width = rgb.width;
    encoder->height = rgb.height;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = AVRational{1, 25};
    // The encoder's scale runs from 2 (finest) to 31; quality 1 is the finest.
    const int qscale = std::clamp(static_cast<int>(std::lround(2 + (1.0 - std::clamp(quality, 0.0, 1.0)) * 29)), 2, 31);
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * qscale;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return std::nullopt;

    ProbeFrame frame(av_frame_alloc());
    if (!frame) return std::nullopt;
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = rgb.width;
    frame->height = rgb.height;
    frame->quality = encoder->global_quality;
    frame->pts = 0;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return std::nullopt;
    ProbeScale scale(sws_getContext(rgb.width, rgb.height, AV_PIX_FMT_RGB24, rgb.width, rgb.height, AV_PIX_FMT_YUVJ420P,
                                    SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scale) return std::nullopt;
    const std::uint8_t* planes[4] = {rgb.pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {rgb.width * 3, 0, 0, 0};
    if (sws_scale(scale.get(), planes, strides, 0, rgb.height, frame->data, frame->linesize) != rgb.height)
        return std::nullopt;

    ProbePacket packet(av_packet_alloc());
    if (!packet || avcodec_send_frame(encoder.get(), frame.get()) < 0) return std::nullopt;
    avcodec_send_frame(encoder.get(), nullptr);
    if (avcodec_receive_packet(encoder.get(), packet.get()) < 0 || packet->size <= 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size));
}

// Quarter turns clockwise that make the stream's pictures upright.
int probeQuarterTurns(const AVStream& stream) {
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    const double degrees = av_display_rotation_get(matrix);
    if (std::isnan(degrees)) return 0;
    // The matrix gives the counter-clockwise angle that displays the picture.
    const long turns = std::lround(-degrees / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

// A file's best video stream with its decoder opened.
struct ProbeVideo {
    ProbeFormat format;
    ProbeCodec decoder;
    int index = -1;
    const AVStream* stream = nullptr;
};

std::optional<ProbeVideo> openProbeVideo(const std::filesystem::path& file) {
    ProbeVideo video;
    video.format = openProbeInput(file);
    if (!video.format) return std::nullopt;
    const AVCodec* codec = nullptr;
    video.index = av_find_best_stream(video.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (video.index < 0 || !codec) return std::nullopt;
    video.stream = video.format->streams[video.index];
    video.decoder.reset(avcodec_alloc_context3(codec));
    if (!video.decoder || avcodec_parameters_to_context(video.decoder.get(), video.stream->codecpar) < 0)
        return std::nullopt;
    if (avcodec_open2(video.decoder.get(), codec, nullptr) < 0) return std::nullopt;
    return video;
}

// The first decoded picture, or with `seconds` the first one shown at or
// after that time (the last one when the video ends before it); null when
// none can be decoded within the packet budget.
ProbeFrame probeDecodeFrame(ProbeVideo& video, std::optional<double> seconds) {
    std::optional<std::int64_t> target;
    if (seconds) {
        const double base = av_q2d(video.stream->time_base);
        const std::int64_t start = video.stream->start_time == AV_NOPTS_VALUE ? 0 : video.stream->start_time;
        if (base > 0) target = start + static_cast<std::int64_t>(std::llround(*seconds / base));
        // From the key picture before the time; a file that cannot seek is read from its start.
        if (target && av_seek_frame(video.format.get(), video.index, *target, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(video.decoder.get());
    }
    ProbePacket packet(av_packet_alloc());
    ProbeFrame candidate(av_frame_alloc());
    ProbeFrame best(av_frame_alloc());
    if (!packet || !candidate || !best) return nullptr;
    bool got = false;
    // Takes every picture the decoder has ready; true once one reaches the target.
    const auto collect = [&] {
        while (avcodec_receive_frame(video.decoder.get(), candidate.get()) == 0) {
            av_frame_unref(best.get());
            av_frame_move_ref(best.get(), candidate.get());
            got = true;
            const std::int64_t at = best->best_effort_timestamp;
            if (!target || at == AV_NOPTS_VALUE || at >= *target) return true;
        }
        return false;
    };
    for (int read = 0; read < kProbePacketBudget; ++read) {
        if (av_read_frame(video.format.get(), packet.get()) < 0) {
            avcodec_send_packet(video.decoder.get(), nullptr);  // drain what the decoder holds
            collect();
            break;
        }
        const bool ours = packet->stream_index == video.index;
        const bool sent = ours && avcodec_send_packet(video.decoder.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (sent && collect()) break;
    }
    return got ? std::move(best) : nullptr;
}

}  // namespace

std::optional<double> MediaProbe::durationSeconds(const std::filesystem::path& file) {
    auto format = openProbeInput(file);
    if (!format) return std::nullopt;
    double seconds = 0;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* stream = format->streams[index];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    if (seconds <= 0 && format->duration != AV_NOPTS_VALUE && format->duration > 0)
        seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

std::optional<std::string> MediaProbe::firstFrameJpeg(const std::filesystem::path& file, double quality) {
    auto video = openProbeVideo(file);
    if (!video) return std::nullopt;
    ProbeFrame frame = probeDecodeFrame(*video, std::nullopt);
    if (!frame) return std::nullopt;
    auto rgb = probeToRgb(*frame);
    if (!rgb) return std::nullopt;
    return probeEncodeJpeg(probeRotated(*rgb, probeQuarterTurns(*video->stream)), quality);
}

std::optional<MediaProbe::JpegFrame> MediaProbe::frameJpegAt(const std::filesystem::path& file, double seconds,
                                                             int maxSide, double quality) {
    auto video = openProbeVideo(file);
    if (!video) return std::nullopt;
    ProbeFrame frame = probeDecodeFrame(*video, std::max(0.0, seconds));
    if (!frame) return std::nullopt;
    auto rgb = probeToRgb(*frame, maxSide);
    if (!rgb) return std::nullopt;
    const auto upright = probeRotated(*rgb, probeQuarterTurns(*video->stream));
    auto jpeg = probeEncodeJpeg(upright, quality);
    if (!jpeg) return std::nullopt;
    return JpegFrame{std::move(*jpeg), upright.width, upright.height};
}

std::optional<std::pair<int, int>> MediaProbe::videoSize(const std::filesystem::path& file) {
    auto format = openProbeInput(file);
    if (!format) return std::nullopt;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    const AVStream& stream = *format->streams[index];
    const int width = stream.codecpar->width;
    const int height = stream.codecpar->height;
    if (width <= 0 || height <= 0) return std::nullopt;
    if (probeQuarterTurns(stream) % 2 != 0) return std::pair{height, width};
    return std::pair{width, height};
}

}  // namespace tavik
