/*
 * Encodes one BGRA picture as a JPEG in memory with FFmpeg's MJPEG encoder. The pixels are
 * converted by swscale into a frame the encoder accepts, the frame is sent and the encoder
 * drained, and the packets are joined into the returned string. Any failed step gives an empty
 * optional, and the smart pointers free whatever was allocated by then.
 */
#include "Platform/Media/JPEGWriter.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel {

namespace {

// FFmpeg's free functions take the address of the pointer so they can null it; here that is the
// deleter's own copy.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

} // namespace

// Maps quality to the encoder's quantizer, where lower is finer: 1.0 gives 2, 0.0 gives 31, and
// 0.5 gives 16.5, rounded to 17. No quality gives 3, and NaN or infinity counts as 1.0.
int JPEGWriter::quantizerFor(std::optional<double> quality)
{
    if (!quality)
        return 3;
    const double clamped = std::isfinite(*quality) ? std::clamp(*quality, 0.0, 1.0) : 1.0;
    return static_cast<int>(std::lround(2.0 + (1.0 - clamped) * 29.0));
}

std::optional<std::string> JPEGWriter::encodeBGRA(const std::uint8_t* pixels, int width, int height,
    std::size_t bytesPerRow, std::optional<double> quality)
{
    // A row may be longer than width × 4 bytes, for padding, but not shorter, or the conversion
    // would read past it.
    if (!pixels || width < 1 || height < 1 || width > 16384 || height > 16384
        || bytesPerRow < static_cast<std::size_t>(width) * 4)
        return std::nullopt;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!context || !frame || !packet)
        return std::nullopt;
    // Full-range 4:4:4 keeps odd sizes and colour edges exact; every JPEG reader takes it.
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUVJ444P;
    context->color_range = AVCOL_RANGE_JPEG;
    context->time_base = AVRational {1, 25};
    // Selects a fixed quantizer in place of a bit rate. The value is given in lambda units, hence
    // the FF_QP2LAMBDA factor, and is repeated on the frame below.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * quantizerFor(quality);
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return std::nullopt;

    frame->format = context->pix_fmt;
    frame->width = width;
    frame->height = height;
    frame->quality = context->global_quality;
    // Format and size must be set by now, since the plane buffers are allocated from them.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return std::nullopt;
    std::unique_ptr<SwsContext, ScaleFree> scaler(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height,
        AV_PIX_FMT_YUVJ444P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    const std::uint8_t* sourcePlanes[1] = {pixels};
    const int sourceStrides[1] = {static_cast<int>(bytesPerRow)};
    // Source and target sizes match, so this just changes the colour format; alpha is dropped. It
    // returns the rows written, and fewer than height means failure.
    if (sws_scale(scaler.get(), sourcePlanes, sourceStrides, 0, height, frame->data, frame->linesize) != height)
        return std::nullopt;

    // The null frame marks the end of input, so the encoder hands out everything it still holds.
    if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0)
        return std::nullopt;
    std::string bytes;
    while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
        bytes.append(reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size));
        av_packet_unref(packet.get());
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

} // namespace ostrel
