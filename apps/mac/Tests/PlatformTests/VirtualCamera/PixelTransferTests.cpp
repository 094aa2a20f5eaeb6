/*
 * Converts single-coloured BGRA images to video range YUV and back, and compares one pixel with
 * known values at each stage. A transfer between buffers of different sizes has to report an
 * error, which is any result other than zero.
 */
#include "Platform/VirtualCamera/PixelTransfer.hpp"

#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace ostrel {
namespace {

// The colour is given in memory order, blue first, so red is {0, 0, 255, 255}.
std::unique_ptr<PixelBuffer> solid(std::array<std::uint8_t, 4> bgra)
{
    auto buffer = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, 64, 32), /*shareable=*/false);
    EXPECT_TRUE(PixelImage::fillBGRA(buffer->plane(0), 64, 32, buffer->bytesPerRow(0), bgra));
    return buffer;
}

TEST(PixelTransfer, ConvertsBGRAToVideoRangeYUVAndBack)
{
    struct Case {
        const char* label;
        std::array<std::uint8_t, 4> bgra;
        // For red, luma is 16 + 219 × 0.2126, about 63, and Cr is 128 + 112 = 240.
        int luma, cb, cr;
    };
    // BT.709 video range: white 235, black 16, grays neutral; pure red has Cr near its top.
    const Case cases[] = {
        {"white", {255, 255, 255, 255}, 235, 128, 128},
        {"black", {0, 0, 0, 255}, 16, 128, 128},
        {"red", {0, 0, 255, 255}, 63, 102, 240},
    };
    auto transfer = PixelTransfer::create();
    ASSERT_TRUE(transfer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto source = solid(c.bgra);
        auto yuv = PixelBuffer::allocate(*PixelLayout::of(pixelFormat420v, 64, 32), false);
        ASSERT_EQ(transfer->transferImage(*source, *yuv), 0);
        EXPECT_NEAR(yuv->plane(0)[10 * yuv->bytesPerRow(0) + 20], c.luma, 1);
        // Chroma has half the resolution both ways, with Cb and Cr interleaved. Pixel row 10 is
        // chroma row 5, and column 20 is pair 10, at bytes 20 and 21.
        EXPECT_NEAR(yuv->plane(1)[5 * yuv->bytesPerRow(1) + 20], c.cb, 1);
        EXPECT_NEAR(yuv->plane(1)[5 * yuv->bytesPerRow(1) + 21], c.cr, 1);

        auto back = solid({1, 2, 3, 4});
        ASSERT_EQ(transfer->transferImage(*yuv, *back), 0);
        // Column 20 starts at byte 80 with four bytes a pixel. Alpha is not compared, and the
        // tolerance is wider because both conversions round.
        for (int component = 0; component < 3; ++component)
            EXPECT_NEAR(back->plane(0)[10 * back->bytesPerRow(0) + 80 + component], c.bgra[component], 3);
    }
}

TEST(PixelTransfer, RefusesBuffersOfDifferentSizes)
{
    auto transfer = PixelTransfer::create();
    auto source = solid({0, 0, 0, 255});
    // Only the width differs, 32 against 64, so matching heights alone must not be enough.
    auto other = PixelBuffer::allocate(*PixelLayout::of(pixelFormat420v, 32, 32), false);
    EXPECT_NE(transfer->transferImage(*source, *other), 0);
}

} // namespace
} // namespace ostrel
