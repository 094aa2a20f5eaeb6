#include "Platform/Media/BGRAPixelBuffer.hpp"

#include "Platform/Media/PixelBufferPool.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace ostrel {
namespace {

std::vector<std::uint8_t> numbered(int width, int height)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

TEST(BGRAPixelBuffer, CopiesPackedRowsIntoThePaddedRowsOfTheBuffer)
{
    const auto bytes = numbered(3, 2);
    const auto buffer = BGRAPixelBuffer::make(bytes, 3, 2, nullptr);
    ASSERT_TRUE(buffer);
    ASSERT_GT(buffer->bytesPerRow(0), 12U);
    EXPECT_EQ(buffer->format(), pixelFormatBGRA);
    for (int row = 0; row < 2; ++row) {
        const std::uint8_t* line = buffer->plane(0) + buffer->bytesPerRow(0) * row;
        EXPECT_EQ(std::vector<std::uint8_t>(line, line + 12),
            std::vector<std::uint8_t>(bytes.begin() + row * 12, bytes.begin() + row * 12 + 12));
    }
}

TEST(BGRAPixelBuffer, TakesBuffersOfItsSizeFromThePoolAndDropsOthers)
{
    const auto pool = BGRAPixelBuffer::pool(16, 16);
    const PixelBuffer* first = nullptr;
    {
        const auto buffer = BGRAPixelBuffer::make(numbered(16, 16), 16, 16, pool.get());
        ASSERT_TRUE(buffer);
        first = buffer.get();
    }
    const auto again = BGRAPixelBuffer::make(numbered(16, 16), 16, 16, pool.get());
    EXPECT_EQ(again.get(), first) << "the returned buffer is handed out again";
    const auto other = BGRAPixelBuffer::make(numbered(8, 8), 8, 8, pool.get());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 8);
}

TEST(BGRAPixelBuffer, RefusesSizesItCannotFill)
{
    EXPECT_FALSE(BGRAPixelBuffer::make(numbered(2, 2), 0, 2, nullptr));
    EXPECT_FALSE(BGRAPixelBuffer::make(numbered(2, 2), 2, -1, nullptr));
    EXPECT_FALSE(BGRAPixelBuffer::make(numbered(2, 1), 2, 2, nullptr));
}

} // namespace
} // namespace ostrel
