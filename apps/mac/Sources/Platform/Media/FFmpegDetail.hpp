// What the FFmpeg backends of the media layer share: owners that free FFmpeg's objects, the one
// way a movie is opened for reading, the room a scaled picture needs, and the sentence of an error code. Included only by the backends' .cpp files.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::detail {

struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct BufferUnref {
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
};
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

// avformat_open_input of the plain file at `movie` (MovieFile's rule): anything else fails at once
// with AVERROR(EINVAL), nothing at the path with AVERROR(ENOENT), and nothing is waited on.
[[nodiscard]] int openInput(AVFormatContext** context, const std::filesystem::path& movie,
    const AVInputFormat* format = nullptr);

// A scaler that turns the frame into RGB reads it with the matrix it was tagged with: BT.709 when
// so tagged (the studio's own high-definition files), else FFmpeg's default BT.601.
inline void readWithFrameColours(SwsContext* scaler, const AVFrame& frame)
{
    if (frame.colorspace != AVCOL_SPC_BT709)
        return;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler, coefficients, fullRange, coefficients, 1, 0, 1 << 16, 1 << 16);
}

// Sizes `picture` to `bytes` for libswscale to write a BGRA picture into, with room after them.
// Its vector code writes whole blocks of pixels, so into a picture whose width is not a multiple
// of its block it writes up to 56 bytes past the last row's end (measured over every width up to
// 130 and each source format the studio scales): a buffer of the picture's exact size would have
// the heap beyond it overwritten. The room is the vector's capacity; its size stays the picture's.
inline void sizeScalerTarget(std::vector<std::uint8_t>& picture, std::size_t bytes)
{
    constexpr std::size_t blockRoom = 256;
    if (picture.capacity() < bytes + blockRoom) {
        std::vector<std::uint8_t> roomy;
        roomy.reserve(bytes + blockRoom);
        picture.swap(roomy);
    }
    picture.resize(bytes);
}

// FFmpeg's sentence for an error code ("No space left on device").
inline std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return text;
}

} // namespace ostrel::detail
