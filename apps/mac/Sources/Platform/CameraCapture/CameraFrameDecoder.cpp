#include "Platform/CameraCapture/CameraFrameDecoder.hpp"

#include "Platform/Media/PixelBufferPool.hpp"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <linux/videodev2.h>

#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace ostrel {

struct CameraFrameDecoder::State {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> planes; // a JPEG's 4:2:0 planes, reused frame after frame
    // Pictures go back to the pool when the feed lets them go, so a frame reuses a buffer.
    std::shared_ptr<PixelBufferPool> pool;
};

namespace {

// A feed holds a few pictures at a time; past that many alive a new one is made.
constexpr int pooledPictures = 8;

PixelBufferRef picture(CameraFrameDecoder::State& state)
{
    if (!state.pool)
        state.pool = PixelBufferPool::create(pixelFormatBGRA, state.width, state.height, /*shareable=*/false);
    if (PixelBufferRef buffer = state.pool ? state.pool->makeBuffer(pooledPictures) : nullptr)
        return buffer;
    const auto layout = PixelLayout::of(pixelFormatBGRA, state.width, state.height);
    return layout ? PixelBuffer::allocate(*layout, /*shareable=*/false) : nullptr;
}

// YUYV as cameras send it (BT.601, limited range) in one libyuv pass.
PixelBufferRef convertYUYV(CameraFrameDecoder::State& state, const std::uint8_t* bytes)
{
    PixelBufferRef buffer = picture(state);
    if (!buffer
        || libyuv::YUY2ToARGB(bytes, state.bytesPerLine, buffer->plane(0), static_cast<int>(buffer->bytesPerRow(0)),
               state.width, state.height)
            != 0)
        return nullptr;
    return buffer;
}

// JPEG decoders give the full-range ("J") formats; the scaler wants the plain format plus the range.
AVPixelFormat plainFormat(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    default:
        return format;
    }
}

PixelBufferRef convert(CameraFrameDecoder::State& state, const std::uint8_t* const planes[], const int strides[],
    AVPixelFormat format, bool fullRange)
{
    state.scaler = sws_getCachedContext(state.scaler, state.width, state.height, plainFormat(format), state.width,
        state.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!state.scaler)
        return nullptr;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(state.scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    PixelBufferRef buffer = picture(state);
    if (!buffer)
        return nullptr;
    std::uint8_t* destination[] = {buffer->plane(0), nullptr, nullptr, nullptr};
    const int destinationStrides[] = {static_cast<int>(buffer->bytesPerRow(0)), 0, 0, 0};
    if (sws_scale(state.scaler, planes, strides, 0, state.height, destination, destinationStrides) != state.height)
        return nullptr;
    return buffer;
}

// A JPEG libyuv reads (4:2:0 and the like) decoded into the reused 4:2:0 planes, then turned into
// BGRA with the full-range BT.601 matrix JPEG pictures carry (libyuv's own JPEG-to-BGRA applies
// the limited-range one); none when libyuv cannot read it, for libavcodec to try. A JPEG of
// another size than the stream's is damaged.
std::optional<PixelBufferRef> decodeJPEGWithLibyuv(CameraFrameDecoder::State& state, const std::uint8_t* bytes,
    std::size_t size)
{
    int width = 0;
    int height = 0;
    if (libyuv::MJPGSize(bytes, size, &width, &height) != 0)
        return std::nullopt;
    if (width != state.width || height != state.height)
        return PixelBufferRef {};
    const int chromaWidth = (width + 1) / 2;
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t chroma = static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>((height + 1) / 2);
    state.planes.resize(luma + 2 * chroma);
    std::uint8_t* y = state.planes.data();
    std::uint8_t* u = y + luma;
    std::uint8_t* v = u + chroma;
    if (libyuv::MJPGToI420(bytes, size, y, width, u, chromaWidth, v, chromaWidth, width, height, width, height) != 0)
        return std::nullopt;
    PixelBufferRef buffer = picture(state);
    if (!buffer
        || libyuv::J420ToARGB(y, width, u, chromaWidth, v, chromaWidth, buffer->plane(0),
               static_cast<int>(buffer->bytesPerRow(0)), width, height)
            != 0)
        return PixelBufferRef {};
    return buffer;
}

PixelBufferRef decodeJPEG(CameraFrameDecoder::State& state, const std::uint8_t* bytes, std::size_t size)
{
    if (!state.codec || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    if (std::optional<PixelBufferRef> decoded = decodeJPEGWithLibyuv(state, bytes, size))
        return std::move(*decoded);
    // The packet borrows the driver's buffer: decoding finishes before the buffer is requeued.
    av_packet_unref(state.packet);
    state.packet->data = const_cast<std::uint8_t*>(bytes);
    state.packet->size = static_cast<int>(size);
    const int sent = avcodec_send_packet(state.codec, state.packet);
    state.packet->data = nullptr;
    state.packet->size = 0;
    if (sent < 0)
        return nullptr;
    if (avcodec_receive_frame(state.codec, state.frame) < 0)
        return nullptr;
    PixelBufferRef buffer;
    if (state.frame->width == state.width && state.frame->height == state.height) {
        const auto format = static_cast<AVPixelFormat>(state.frame->format);
        const bool fullRange = format != plainFormat(format) || state.frame->color_range == AVCOL_RANGE_JPEG;
        buffer = convert(state, state.frame->data, state.frame->linesize, format, fullRange);
    }
    av_frame_unref(state.frame);
    return buffer;
}

} // namespace

CameraFrameDecoder::CameraFrameDecoder(std::uint32_t fourcc, int width, int height, int bytesPerLine)
    : m_state(std::make_unique<State>())
{
    m_state->fourcc = fourcc;
    m_state->width = width;
    m_state->height = height;
    m_state->bytesPerLine = bytesPerLine > 0 ? bytesPerLine : 2 * width;
    if (fourcc != V4L2_PIX_FMT_MJPEG)
        return;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    m_state->codec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (m_state->codec && avcodec_open2(m_state->codec, codec, nullptr) < 0)
        avcodec_free_context(&m_state->codec);
    m_state->packet = av_packet_alloc();
    m_state->frame = av_frame_alloc();
}

CameraFrameDecoder::~CameraFrameDecoder()
{
    sws_freeContext(m_state->scaler);
    av_frame_free(&m_state->frame);
    av_packet_free(&m_state->packet);
    avcodec_free_context(&m_state->codec);
}

bool CameraFrameDecoder::reads(std::uint32_t fourcc)
{
    return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_MJPEG;
}

PixelBufferRef CameraFrameDecoder::decode(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || m_state->width <= 0 || m_state->height <= 0)
        return nullptr;
    switch (m_state->fourcc) {
    case V4L2_PIX_FMT_YUYV: {
        const std::size_t needed = static_cast<std::size_t>(m_state->bytesPerLine) * static_cast<std::size_t>(m_state->height);
        if (size < needed)
            return nullptr;
        return convertYUYV(*m_state, bytes);
    }
    case V4L2_PIX_FMT_MJPEG:
        return decodeJPEG(*m_state, bytes, size);
    default:
        return nullptr;
    }
}

} // namespace ostrel
