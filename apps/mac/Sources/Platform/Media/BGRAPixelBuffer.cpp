/*
 * Copies, scales or converts BGRA frames into pixel buffers whose rows may be longer than the
 * picture. The functions that fill a buffer check sizes first, then take it from the caller's pool
 * if it fits or allocate one, and then write the pixels. letterboxed() uses make() when no scaling
 * is needed and letterboxInto() otherwise. Failure is reported as a null buffer or false.
 */
#include "Platform/Media/BGRAPixelBuffer.hpp"

#include "Platform/Media/PixelBufferPool.hpp"
#include "Platform/Media/VideoColour.hpp"


#include <algorithm>
#include <cstring>
#include <vector>

namespace ostrel {

namespace {

constexpr std::uint32_t opaqueBlack = 0xFF000000; // bytes 0, 0, 0, 255 in memory order

void fillBlack(std::uint8_t* row, int pixels)
{
    for (int x = 0; x < pixels; ++x)
        std::memcpy(row + static_cast<std::size_t>(x) * 4, &opaqueBlack, 4);
}

// The pool may be null, give nothing, or hold buffers of another size or format; each of these
// cases ends in a fresh allocation. Null comes back when no layout exists for the size or the
// allocation fails.
PixelBufferRef bufferFor(int width, int height, PixelBufferPool* pool)
{
    PixelBufferRef buffer;
    if (pool) {
        buffer = pool->makeBuffer(BGRAPixelBuffer::poolAllocationThreshold);
        if (buffer && (buffer->width() != width || buffer->height() != height || buffer->format() != pixelFormatBGRA))
            buffer.reset();
    }
    if (!buffer) {
        const auto layout = PixelLayout::of(pixelFormatBGRA, width, height);
        if (!layout)
            return nullptr;
        buffer = PixelBuffer::allocate(*layout, /*shareable=*/false);
    }
    return buffer;
}

} // namespace

std::shared_ptr<PixelBufferPool> BGRAPixelBuffer::pool(int width, int height)
{
    return PixelBufferPool::create(pixelFormatBGRA, width, height, /*shareable=*/false);
}

PixelBufferRef BGRAPixelBuffer::make(std::span<const std::uint8_t> bgra, int width, int height, PixelBufferPool* pool)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (bgra.size() < rowBytes * static_cast<std::size_t>(height))
        return nullptr;
    PixelBufferRef buffer = bufferFor(width, height, pool);
    if (!buffer)
        return nullptr;
    const std::size_t stride = buffer->bytesPerRow(0);
    std::uint8_t* rows = buffer->plane(0);
    // Without row padding the whole picture is one block and a single copy does; otherwise each
    // row is placed at its own stride.
    if (stride == rowBytes) {
        std::memcpy(rows, bgra.data(), rowBytes * static_cast<std::size_t>(height));
        return buffer;
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(rows + stride * static_cast<std::size_t>(row), bgra.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
    return buffer;
}

bool BGRAPixelBuffer::letterboxInto(std::span<const std::uint8_t> bgra, int frameWidth, int frameHeight,
    std::uint8_t* rows, std::size_t stride, int width, int height)
{
    if (frameWidth < 2 || frameHeight < 2 || width < 2 || height < 2
        || bgra.size() < static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight) * 4
        || stride < static_cast<std::size_t>(width) * 4)
        return false;
    // The smaller ratio makes both sides fit. A 1000 × 500 frame in 500 × 500 gets min(0.5, 1.0) =
    // 0.5, so it becomes 500 × 250.
    const double scale = std::min(static_cast<double>(width) / frameWidth, static_cast<double>(height) / frameHeight);
    const auto fitted = [](double side, int limit) {
        // A side of 7.9 is cut to 7 and then lowered to 6; the floor of 2 keeps very flat or
        // narrow frames from vanishing.
        int value = std::max(2, static_cast<int>(side));
        value -= value % 2;
        return std::min(value, limit);
    };
    const int fittedWidth = fitted(scale * frameWidth, width);
    const int fittedHeight = fitted(scale * frameHeight, height);
    // Halved for centring, then rounded down to even. With 250 spare rows the offset is 125,
    // lowered to 124, which leaves 124 black rows above and 126 below.
    const int x0 = (width - fittedWidth) / 2 / 2 * 2;
    const int y0 = (height - fittedHeight) / 2 / 2 * 2;

    // The source column of each target column is the same for all rows, so it is worked out once.
    // The product is taken in 64 bits because it may not fit an int.
    std::vector<int> columns(static_cast<std::size_t>(fittedWidth));
    for (int column = 0; column < fittedWidth; ++column)
        columns[static_cast<std::size_t>(column)]
            = static_cast<int>(std::min<std::int64_t>(std::int64_t(column) * frameWidth / fittedWidth, frameWidth - 1));
    const bool straight = fittedWidth == frameWidth;
    const std::size_t sourceStride = static_cast<std::size_t>(frameWidth) * 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rows + stride * static_cast<std::size_t>(y);
        const int line = y - y0;
        if (line < 0 || line >= fittedHeight) {
            fillBlack(row, width);
            continue;
        }
        // Both side margins are painted on every picture row, so together with the picture each
        // pixel of the target width is written and nothing a reused buffer held shows through.
        fillBlack(row, x0);
        fillBlack(row + static_cast<std::size_t>(x0 + fittedWidth) * 4, width - x0 - fittedWidth);
        const auto sourceRow = static_cast<int>(std::min<std::int64_t>(std::int64_t(line) * frameHeight / fittedHeight, frameHeight - 1));
        const std::uint8_t* from = bgra.data() + sourceStride * static_cast<std::size_t>(sourceRow);
        std::uint8_t* to = row + static_cast<std::size_t>(x0) * 4;
        // At equal widths every column maps to itself, so the row can be copied whole even if the
        // height is scaled.
        if (straight) {
            std::memcpy(to, from, static_cast<std::size_t>(fittedWidth) * 4);
            continue;
        }
        for (int column = 0; column < fittedWidth; ++column)
            std::memcpy(to + static_cast<std::size_t>(column) * 4,
                from + static_cast<std::size_t>(columns[static_cast<std::size_t>(column)]) * 4, 4);
    }
    return true;
}

PixelBufferRef BGRAPixelBuffer::letterboxed(std::span<const std::uint8_t> bgra, int frameWidth, int frameHeight, int width,
    int height, PixelBufferPool* pool)
{
    // The explicit check for sides of 2 is needed on this path because make() accepts a side of 1.
    if (frameWidth == width && frameHeight == height)
        return width >= 2 && height >= 2 ? make(bgra, width, height, pool) : nullptr;
    if (frameWidth < 2 || frameHeight < 2 || width < 2 || height < 2
        || bgra.size() < static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight) * 4)
        return nullptr;
    PixelBufferRef buffer = bufferFor(width, height, pool);
    if (!buffer || !letterboxInto(bgra, frameWidth, frameHeight, buffer->plane(0), buffer->bytesPerRow(0), width, height))
        return nullptr;
    return buffer;
}

std::shared_ptr<PixelBufferPool> BGRAPixelBuffer::videoPool(int width, int height)
{
    return PixelBufferPool::create(pixelFormat420v, width, height, /*shareable=*/false);
}

PixelBufferRef BGRAPixelBuffer::videoPlanes(const std::uint8_t* bgra, std::size_t bytesPerRow, std::size_t byteCount,
    int width, int height, PixelBufferPool* pool)
{
    // Sides must be even because one chroma sample covers 2 × 2 pixels. The last row needs no
    // padding after it: 4 × 2 pixels at 20 bytes a row need 20 + 16 = 36 bytes, not 40.
    if (!bgra || width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0
        || bytesPerRow < static_cast<std::size_t>(width) * 4
        || byteCount < bytesPerRow * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width) * 4)
        return nullptr;
    PixelBufferRef buffer;
    if (pool) {
        buffer = pool->makeBuffer(poolAllocationThreshold);
        if (buffer && (buffer->width() != width || buffer->height() != height || buffer->format() != pixelFormat420v))
            buffer.reset();
    }
    if (!buffer) {
        const auto layout = PixelLayout::of(pixelFormat420v, width, height);
        if (!layout || !(buffer = PixelBuffer::allocate(*layout, /*shareable=*/false)))
            return nullptr;
    }
    // Plane 0 takes the luma and plane 1 the interleaved chroma, each with its own stride.
    if (!VideoColour::toNV12(VideoColour::matrixFor(width, height), bgra, static_cast<int>(bytesPerRow), buffer->plane(0),
            static_cast<int>(buffer->bytesPerRow(0)), buffer->plane(1), static_cast<int>(buffer->bytesPerRow(1)), width, height))
        return nullptr;
    return buffer;
}

} // namespace ostrel
