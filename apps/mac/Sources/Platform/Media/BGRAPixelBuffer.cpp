#include "Platform/Media/BGRAPixelBuffer.hpp"

#include "Platform/Media/PixelBufferPool.hpp"

#include <cstring>

namespace ostrel {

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
    PixelBufferRef buffer;
    if (pool) {
        buffer = pool->makeBuffer(poolAllocationThreshold);
        if (buffer && (buffer->width() != width || buffer->height() != height || buffer->format() != pixelFormatBGRA))
            buffer.reset();
    }
    if (!buffer) {
        const auto layout = PixelLayout::of(pixelFormatBGRA, width, height);
        if (!layout)
            return nullptr;
        buffer = PixelBuffer::allocate(*layout, /*shareable=*/false);
        if (!buffer)
            return nullptr;
    }
    const std::size_t stride = buffer->bytesPerRow(0);
    std::uint8_t* rows = buffer->plane(0);
    if (stride == rowBytes) {
        std::memcpy(rows, bgra.data(), rowBytes * static_cast<std::size_t>(height));
        return buffer;
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(rows + stride * static_cast<std::size_t>(row), bgra.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
    return buffer;
}

} // namespace ostrel
