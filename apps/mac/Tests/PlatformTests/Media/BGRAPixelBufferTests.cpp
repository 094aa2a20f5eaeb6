/*
 * Checks the pixel buffers that BGRAPixelBuffer builds from packed four-byte pixels: plain copies,
 * letterboxed frames and 4:2:0 planes. Input comes from `numbered`, whose counting bytes show up a
 * shifted pixel, or from a picture of two colours. Results are read through `plane` and
 * `bytesPerRow`, since a row in a buffer may be longer than the pixels it holds. Each of the three
 * conversions is also given sizes or byte counts that it must refuse with an empty result.
 */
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
    // The count wraps from 255 to 0, so the pattern repeats after 256 bytes, or 64 pixels; a 3 by
    // 2 picture holds 1 to 24 with no repeat.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

TEST(BGRAPixelBuffer, CopiesPackedRowsIntoThePaddedRowsOfTheBuffer)
{
    const auto bytes = numbered(3, 2);
    const auto buffer = BGRAPixelBuffer::make(bytes, 3, 2, nullptr);
    ASSERT_TRUE(buffer);
    // Three pixels fill 12 bytes. Without padding, one block copy of the whole picture would pass
    // the row checks too, so the test stops here if the rows are not longer.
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
    // Kept only to compare addresses: the buffer is given up when the inner scope ends, which is
    // what lets the pool hand it out again.
    const PixelBuffer* first = nullptr;
    {
        const auto buffer = BGRAPixelBuffer::make(numbered(16, 16), 16, 16, pool.get());
        ASSERT_TRUE(buffer);
        first = buffer.get();
    }
    const auto again = BGRAPixelBuffer::make(numbered(16, 16), 16, 16, pool.get());
    EXPECT_EQ(again.get(), first) << "the returned buffer is handed out again";
    // The pool holds 16 by 16 buffers, so this picture has to get one of its own size despite the
    // pool.
    const auto other = BGRAPixelBuffer::make(numbered(8, 8), 8, 8, pool.get());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 8);
}

TEST(BGRAPixelBuffer, RefusesSizesItCannotFill)
{
    EXPECT_FALSE(BGRAPixelBuffer::make(numbered(2, 2), 0, 2, nullptr));
    EXPECT_FALSE(BGRAPixelBuffer::make(numbered(2, 2), 2, -1, nullptr));
    // A 2 by 1 picture brings 8 bytes where 2 by 2 needs 16.
    EXPECT_FALSE(BGRAPixelBuffer::make(numbered(2, 1), 2, 2, nullptr));
}

// The letterbox written straight into a padded buffer matches the one written into packed rows,
// pixel for pixel: a frame one pixel too wide and tall leaves two black columns (the fitted picture
// is 1918 wide, at an even offset of 0) and the sizes that cannot be fitted give none.
TEST(BGRAPixelBuffer, LetterboxesIntoPaddedRowsAsIntoPackedOnes)
{
    const auto frame = numbered(1921, 1081);
    const auto pool = BGRAPixelBuffer::pool(1920, 1080);
    const auto buffer = BGRAPixelBuffer::letterboxed(frame, 1921, 1081, 1920, 1080, pool.get());
    ASSERT_TRUE(buffer);
    std::vector<std::uint8_t> packed(std::size_t(1920) * 1080 * 4);
    ASSERT_TRUE(BGRAPixelBuffer::letterboxInto(frame, 1921, 1081, packed.data(), 1920 * 4, 1920, 1080));
    for (int row = 0; row < 1080; row += 7) {
        const std::uint8_t* line = buffer->plane(0) + buffer->bytesPerRow(0) * static_cast<std::size_t>(row);
        ASSERT_EQ(std::vector<std::uint8_t>(line, line + 1920 * 4),
            std::vector<std::uint8_t>(packed.begin() + row * 1920 * 4, packed.begin() + (row + 1) * 1920 * 4))
            << "row " << row;
    }
    const std::uint8_t black[4] = {0, 0, 0, 255};
    const std::uint8_t* middle = packed.data() + std::size_t(540) * 1920 * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(middle + 1918 * 4, middle + 1920 * 4),
        std::vector<std::uint8_t>({black[0], black[1], black[2], black[3], black[0], black[1], black[2], black[3]}));
    EXPECT_NE(middle[1917 * 4 + 3], 0);

    EXPECT_FALSE(BGRAPixelBuffer::letterboxed(frame, 1921, 1081, 1, 1080, nullptr));
    // Again 8 bytes for a frame that needs 16, now with a target size that is fine in itself.
    EXPECT_FALSE(BGRAPixelBuffer::letterboxed(numbered(2, 1), 2, 2, 4, 4, nullptr));
}

// The encoders' layout in one pass: video-range luma and interleaved chroma of each colour, left
// half red and right half white here, and no buffer for sizes 4:2:0 cannot hold.
TEST(BGRAPixelBuffer, ConvertsIntoTheEncodersLayoutAndRefusesOddSizes)
{
    const int width = 8;
    const int height = 4;
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Bytes run blue, green, red, alpha, so the first of these is opaque red.
            const std::vector<std::uint8_t> pixel = x < width / 2 ? std::vector<std::uint8_t> {0, 0, 255, 255}
                                                                  : std::vector<std::uint8_t> {255, 255, 255, 255};
            bytes.insert(bytes.end(), pixel.begin(), pixel.end());
        }
    const auto pool = BGRAPixelBuffer::videoPool(width, height);
    const auto buffer = BGRAPixelBuffer::videoPlanes(bytes.data(), width * 4, bytes.size(), width, height, pool.get());
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->format(), pixelFormat420v);
    for (int y = 0; y < height; ++y) {
        // Full red in BT.601 video range is 16 + 0.299 × 219, about 82, with Cb 90 and Cr 240;
        // white is 235 with both chroma values at 128.
        EXPECT_NEAR(buffer->plane(0)[buffer->bytesPerRow(0) * y], 82, 2) << "red luma, row " << y;
        EXPECT_NEAR(buffer->plane(0)[buffer->bytesPerRow(0) * y + width - 1], 235, 2) << "white luma, row " << y;
    }
    const std::uint8_t* chroma = buffer->plane(1);
    EXPECT_NEAR(chroma[0], 90, 2) << "red Cb";
    EXPECT_NEAR(chroma[1], 240, 2) << "red Cr";
    // One Cb, Cr pair serves two columns, so 8 pixels give 8 chroma bytes and the last pair sits
    // at 6 and 7. The colours meet at column 4, between two pairs, so no pair mixes them.
    EXPECT_NEAR(chroma[width - 2], 128, 2) << "white Cb";
    EXPECT_NEAR(chroma[width - 1], 128, 2) << "white Cr";

    EXPECT_FALSE(BGRAPixelBuffer::videoPlanes(bytes.data(), 7 * 4, bytes.size(), 7, height, nullptr)) << "odd width";
    // The picture is 8 × 4 × 4 = 128 bytes; one byte less must be refused.
    EXPECT_FALSE(BGRAPixelBuffer::videoPlanes(bytes.data(), width * 4, bytes.size() - 1, width, height, nullptr))
        << "too few bytes";
}

} // namespace
} // namespace ostrel
