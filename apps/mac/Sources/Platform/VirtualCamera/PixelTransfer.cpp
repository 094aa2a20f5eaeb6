/*
 * Converts between the two supported formats along one of two paths. Pictures with even sides and
 * differing formats go through VideoColour or libyuv and leave the object untouched. Odd sizes and
 * copies within one format go through swscale, whose context is kept in m_context between calls.
 * Both paths use BT.709, so a picture's colours do not depend on its size.
 */
#include "Platform/VirtualCamera/PixelTransfer.hpp"

#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/Media/VideoColour.hpp"

#include <libyuv/convert_argb.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace ostrel {

std::unique_ptr<PixelTransfer> PixelTransfer::create()
{
    return std::unique_ptr<PixelTransfer>(new PixelTransfer());
}

PixelTransfer::~PixelTransfer()
{
    // Null when no transfer ever needed the scaler, which sws_freeContext accepts.
    sws_freeContext(m_context);
}

// AV_PIX_FMT_NONE marks an unsupported format, which transferImage turns into -1.
static AVPixelFormat libraryFormat(PixelFormat format)
{
    if (format == pixelFormatBGRA)
        return AV_PIX_FMT_BGRA;
    if (format == pixelFormat420v)
        return AV_PIX_FMT_NV12;
    return AV_PIX_FMT_NONE;
}

int PixelTransfer::transferImage(const PixelBuffer& from, PixelBuffer& to)
{
    const AVPixelFormat source = libraryFormat(from.format());
    const AVPixelFormat destination = libraryFormat(to.format());
    if (source == AV_PIX_FMT_NONE || destination == AV_PIX_FMT_NONE || from.width() != to.width()
        || from.height() != to.height())
        return -1;
    // Both ways at once with libyuv's and our own SIMD rows where the sides are even, as they
    // are for every camera size; the scaler is kept for the rest.
    const int width = from.width();
    const int height = from.height();
    if (width % 2 == 0 && height % 2 == 0 && source != destination) {
        const auto stride = [](const PixelBuffer& buffer, int plane) { return static_cast<int>(buffer.bytesPerRow(plane)); };
        if (source == AV_PIX_FMT_BGRA)
            return VideoColour::toNV12(ColourMatrix::bt709, from.plane(0), stride(from, 0), to.plane(0), stride(to, 0),
                       to.plane(1), stride(to, 1), width, height)
                ? 0
                : -2;
        return libyuv::NV12ToARGBMatrix(from.plane(0), stride(from, 0), from.plane(1), stride(from, 1), to.plane(0),
                   stride(to, 0), &libyuv::kYuvH709Constants, width, height)
                == 0
            ? 0
            : -2;
    }
    // Returns the same context while sizes and formats stay the same; otherwise it frees the old
    // one and makes another, so the result must replace m_context even when it is null.
    m_context = sws_getCachedContext(m_context, from.width(), from.height(), source, to.width(), to.height(),
        destination, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!m_context)
        return -2;
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // BGRA uses the full 0 to 255 range and 420v the video range, so each side's flag follows its
    // own format.
    const int sourceFullRange = from.format() == pixelFormatBGRA ? 1 : 0;
    const int destinationFullRange = to.format() == pixelFormatBGRA ? 1 : 0;
    // Brightness is 0, and contrast and saturation are 16.16 fixed point, where 1 << 16 means 1.0:
    // no adjustment.
    sws_setColorspaceDetails(m_context, bt709, sourceFullRange, bt709, destinationFullRange, 0, 1 << 16, 1 << 16);

    // swscale takes arrays of four planes; BGRA fills one entry, 420v two, and the rest stay null.
    const std::uint8_t* sourcePlanes[4] = {};
    int sourceStrides[4] = {};
    for (int plane = 0; plane < from.planeCount(); ++plane) {
        sourcePlanes[plane] = from.plane(plane);
        sourceStrides[plane] = static_cast<int>(from.bytesPerRow(plane));
    }
    std::uint8_t* destinationPlanes[4] = {};
    int destinationStrides[4] = {};
    for (int plane = 0; plane < to.planeCount(); ++plane) {
        destinationPlanes[plane] = to.plane(plane);
        destinationStrides[plane] = static_cast<int>(to.bytesPerRow(plane));
    }
    const int rows = sws_scale(m_context, sourcePlanes, sourceStrides, 0, from.height(), destinationPlanes, destinationStrides);
    return rows == to.height() ? 0 : -2;
}

} // namespace ostrel
