/*
 * Takes one still picture out of a movie: opens the file, seeks to a key frame before the wanted
 * time, decodes forward to the picture shown then, and scales and turns it into upright BGRA. Each
 * call opens and closes its own demuxer and decoder, so nothing is kept between calls. A failure
 * along the way gives an empty result, but a time past the end gives the last picture decoded.
 */
#include "Platform/Media/VideoFrameReader.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/MediaRotationDetail.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel {

namespace {

struct ScaleFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

double frameSeconds(const AVFrame* frame, const AVStream* stream)
{
    const std::int64_t pts = frame->best_effort_timestamp;
    // A frame without a timestamp counts as the very start of the stream.
    if (pts == AV_NOPTS_VALUE)
        return 0;
    // Times count from the stream's own start: with a 1/90000 time base and a start of 3000, a
    // timestamp of 93000 is 1 second.
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    return static_cast<double>(pts - start) * av_q2d(stream->time_base);
}

} // namespace

VideoFrameReader::Size VideoFrameReader::fitted(Size shown, Size box)
{
    if (shown.width <= 0 || shown.height <= 0)
        return {0, 0};
    // Pictures are never enlarged, and a box without a positive width and height sets no limit.
    if (box.width <= 0 || box.height <= 0 || (shown.width <= box.width && shown.height <= box.height))
        return shown;
    const double scale = std::min(static_cast<double>(box.width) / shown.width, static_cast<double>(box.height) / shown.height);
    // 1920 × 1080 in a box of 640 × 640 scales by a third to 640 × 360. The minimum of 1 keeps a
    // very thin picture from rounding to nothing.
    return {std::max(1, static_cast<int>(std::lround(shown.width * scale))),
        std::max(1, static_cast<int>(std::lround(shown.height * scale)))};
}

std::optional<VideoFrameReader::Frame> VideoFrameReader::frame(const std::filesystem::path& movie, double seconds,
    std::optional<Size> fit)
{
    AVFormatContext* opened = nullptr;
    if (detail::openInput(&opened, movie) < 0)
        return std::nullopt;
    const detail::InputPtr format(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        return std::nullopt;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return std::nullopt;
    AVStream* stream = opened->streams[index];
    const detail::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::nullopt;
    // Zero lets FFmpeg choose the number of threads.
    decoder->thread_count = 0;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    const double target = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const auto targetPts = start + static_cast<std::int64_t>(std::floor(target / av_q2d(stream->time_base)));
    // The backward flag asks for a key frame at or before the target, from which the exact picture
    // can be decoded; landing later would skip it.
    av_seek_frame(opened, index, targetPts, AVSEEK_FLAG_BACKWARD);

    const detail::PacketPtr packet(av_packet_alloc());
    detail::FramePtr decoded(av_frame_alloc());
    detail::FramePtr shown;
    if (!packet || !decoded)
        return std::nullopt;
    // Frames come in presentation order; the shown one is the last that starts at or before the
    // target, or the first one when the target lies before it.
    auto take = [&]() -> bool {
        while (avcodec_receive_frame(decoder.get(), decoded.get()) == 0) {
            // With frames at 0, 0.04 and 0.08 s and a target of 0.05, the third is past, so the
            // one at 0.04 stays. The tolerance keeps a frame that starts right at the target from
            // counting as past.
            const bool past = frameSeconds(decoded.get(), stream) > target + 1e-9;
            if (past && shown)
                return true;
            shown = std::move(decoded);
            // `shown` has taken over the frame, so the decoder needs a fresh one to write into.
            decoded.reset(av_frame_alloc());
            if (!decoded || past)
                return true;
        }
        return false;
    };
    bool done = false;
    while (!done && av_read_frame(opened, packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            done = take();
        av_packet_unref(packet.get());
    }
    if (!done) {
        // A null packet drains the frames the decoder still holds back. Near the end of the file
        // no later frame comes to stop the loop, so the wanted one may appear only here.
        avcodec_send_packet(decoder.get(), nullptr);
        take();
    }
    if (!shown || shown->width <= 0 || shown->height <= 0)
        return std::nullopt;

    const int turns = detail::clockwiseQuarterTurns(stream);
    // An odd number of quarter turns swaps the sides. Fitting uses the upright size, but scaling
    // happens before turning, so the sides are swapped back: 1920 × 1080 turned once and fitted to
    // 540 × 960 is scaled to 960 × 540.
    const Size upright = turns % 2 == 1 ? Size {shown->height, shown->width} : Size {shown->width, shown->height};
    const Size out = fit ? fitted(upright, *fit) : upright;
    const int scaledWidth = turns % 2 == 1 ? out.height : out.width;
    const int scaledHeight = turns % 2 == 1 ? out.width : out.height;
    const std::unique_ptr<SwsContext, ScaleFree> scaler(sws_getContext(shown->width, shown->height,
        static_cast<AVPixelFormat>(shown->format), scaledWidth, scaledHeight, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr,
        nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    detail::readWithFrameColours(scaler.get(), *shown);
    std::vector<std::uint8_t> pixels;
    detail::sizeScalerTarget(pixels, static_cast<std::size_t>(scaledWidth) * scaledHeight * 4);
    std::uint8_t* planes[1] = {pixels.data()};
    const int strides[1] = {scaledWidth * 4};
    if (sws_scale(scaler.get(), shown->data, shown->linesize, 0, shown->height, planes, strides) != scaledHeight)
        return std::nullopt;

    Frame result;
    result.width = out.width;
    result.height = out.height;
    result.bytesPerRow = static_cast<std::size_t>(out.width) * 4;
    result.bgra = detail::turnedBGRA(pixels, scaledWidth, scaledHeight, turns);
    // The time of the picture found, which can differ from the time asked for.
    result.seconds = frameSeconds(shown.get(), stream);
    return result;
}

} // namespace ostrel
