/*
 * Checks how camera pictures are drawn into a pool of at most six buffers: scaled and centred on
 * black, refused when the size or format is wrong, or replaced by the idle picture. Several tests
 * fill the pool on purpose, because the error sentence then shows which check ran first and
 * whether a failed call gave its buffer back. Pixels are read straight from the buffer's first
 * plane as four bytes each.
 */
#include "OstrelCameraKit/CameraPixels.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "OstrelCameraKit/CameraFrameError.hpp"

#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ostrel {
namespace {

using testing::ThrowsError;

// A tightly packed picture of one opaque colour that is far from black.
std::vector<std::uint8_t> solidPicture(int width, int height)
{
    // Widening the first factor makes the whole product a size_t, so large pictures cannot
    // overflow int.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * 4 * height);
    for (std::size_t index = 0; index < bytes.size(); index += 4) {
        bytes[index] = 200;
        bytes[index + 1] = 150;
        bytes[index + 2] = 100;
        bytes[index + 3] = 255;
    }
    return bytes;
}

std::array<std::uint8_t, 4> pixelAt(const PixelBuffer& buffer, int column, int row)
{
    // Rows are stepped by the buffer's own stride, which may be longer than width times 4.
    const std::uint8_t* pixel = buffer.plane(0) + static_cast<std::size_t>(row) * buffer.bytesPerRow(0) + column * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The bars must be opaque, so alpha is 255 and not 0.
constexpr std::array<std::uint8_t, 4> black{0, 0, 0, 255};

CameraPixels hdPool()
{
    return CameraPixels(pixelFormatBGRA, /*shareable=*/false, 1920, 1080);
}

TEST(CameraPixels, LetterboxFitsThePictureCentredOnBlack)
{
    struct Case {
        const char* label;
        int width, height;
        int column, row, fittedWidth, fittedHeight;
    };
    // The smaller of the two scales wins. For 640x480 that is 1080/480 = 2.25, giving 1440 columns
    // and a left edge at (1920 - 1440) / 2 = 240. For 1366x768 it is 1920/1366, giving 1079.47
    // rows, rounded to 1079. Portrait gives 607.5 columns, rounded to 608, starting at 656.
    const Case cases[] = {
        {"720p fills the canvas", 1280, 720, 0, 0, 1920, 1080},
        {"4:3 gets side bars", 640, 480, 240, 0, 1440, 1080},
        {"1366x768 leaves the last row black", 1366, 768, 0, 0, 1920, 1079},
        {"portrait", 1080, 1920, 656, 0, 608, 1080},
        {"one pixel", 1, 1, 420, 0, 1080, 1080},
    };
    const CameraPixels pixels = hdPool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto picture = solidPicture(c.width, c.height);
        const PixelBufferRef frame = pixels.letterbox(picture, c.width, c.height);
        ASSERT_EQ(frame->width(), 1920);
        const int right = c.column + c.fittedWidth - 1;
        const int bottom = c.row + c.fittedHeight - 1;
        // Two opposite corners and the middle of the fitted area. Testing for "not black" instead
        // of the exact colour leaves room for blending at scaled edges.
        for (auto [column, row] : {std::pair{c.column, c.row}, std::pair{right, bottom}, std::pair{c.column + c.fittedWidth / 2, c.row + c.fittedHeight / 2}}) {
            EXPECT_NE(pixelAt(*frame, column, row), black) << column << "," << row;
        }
        // The columns just outside the picture catch a fit that is one pixel too wide or shifted.
        if (c.column > 0) {
            EXPECT_EQ(pixelAt(*frame, c.column - 1, 540), black);
            EXPECT_EQ(pixelAt(*frame, right + 1, 540), black);
            EXPECT_EQ(pixelAt(*frame, 0, 0), black);
            EXPECT_EQ(pixelAt(*frame, 1919, 1079), black);
        }
        // Only the 1366x768 case gets here: its last picture row is 1078, so row 1079 must have
        // been cleared.
        if (bottom < 1079) {
            EXPECT_EQ(pixelAt(*frame, 960, bottom + 1), black);
        }
    }
}

TEST(CameraPixels, RefusesBadSizesBeforeTakingABuffer)
{
    const CameraPixels pixels = hdPool();
    std::vector<PixelBufferRef> held;
    // Holding the references keeps all six buffers out of the pool for the rest of the test.
    for (int index = 0; index < 6; ++index)
        held.push_back(pixels.makeBuffer());
    const auto picture = solidPicture(4, 4);
    // A 4x4 picture needs 64 bytes, and this view has 63.
    const std::span<const std::uint8_t> oneShort(picture.data(), picture.size() - 1);
    const std::vector<std::uint8_t> empty;
    struct Case {
        const char* label;
        std::span<const std::uint8_t> bytes;
        std::int64_t width, height;
    };
    // The zero width comes with zero bytes, so its length agrees with its size and only a check of
    // the dimensions can refuse it.
    for (const Case& c : {Case{"one byte short", oneShort, 4, 4}, Case{"zero width", empty, 0, 4},
             Case{"too wide", empty, 16385, 1}}) {
        SCOPED_TRACE(c.label);
        // The pool is full, so a buffer taken first would fail with the queue sentence instead.
        EXPECT_THAT([&] { (void)pixels.letterbox(c.bytes, c.width, c.height); },
            ThrowsError<CameraFrameError>("The camera picture has an invalid size."));
    }
    // The constructor applies the size rule as well, while an unsupported pixel format gets a
    // sentence of its own.
    EXPECT_THAT([] { CameraPixels(pixelFormatBGRA, false, 16385, 1080); },
        ThrowsError<CameraFrameError>("The camera picture has an invalid size."));
    EXPECT_THAT([] { CameraPixels(fourCharCode("2vuy"), false, 1920, 1080); },
        ThrowsError<CameraFrameError>("The camera picture pool could not be created."));
}

TEST(CameraPixels, HoldsAtMostSixBuffersAndRecyclesAReleasedOne)
{
    const CameraPixels pixels = hdPool();
    std::vector<PixelBufferRef> held;
    for (int index = 0; index < 6; ++index)
        held.push_back(pixels.makeBuffer());
    EXPECT_THAT([&] { (void)pixels.makeBuffer(); }, ThrowsError<CameraFrameError>("The camera picture queue is full."));
    const auto picture = solidPicture(2, 2);
    // Letterboxing and the idle picture draw from the same six buffers, so they fail in the same
    // way.
    EXPECT_THAT([&] { (void)pixels.letterbox(picture, 2, 2); }, ThrowsError<CameraFrameError>("The camera picture queue is full."));
    EXPECT_THAT([&] { (void)pixels.idleFrame(); }, ThrowsError<CameraFrameError>("The camera picture queue is full."));

    // The raw pointer serves only to compare addresses. Dropping the last reference returns the
    // buffer, and the next request must get that very one.
    const PixelBuffer* released = held.back().get();
    held.pop_back();
    EXPECT_EQ(pixels.makeBuffer().get(), released);
}

TEST(CameraPixels, LetterboxRefusesAYUVPoolAndGivesTheBufferBack)
{
    const CameraPixels yuv(pixelFormat420v, false, 1920, 1080);
    const auto picture = solidPicture(2, 2);
    // Seven attempts are one more than the pool holds. If a refused call kept its buffer, the
    // seventh would report a full queue instead of the wrong format.
    for (int attempt = 0; attempt < 7; ++attempt)
        EXPECT_THAT([&] { (void)yuv.letterbox(picture, 2, 2); }, ThrowsError<CameraFrameError>("The camera picture must use BGRA pixels."));
}

// The bounding box of the bright (text) pixels and the corner colour, so two scales can be compared.
struct IdleShape {
    std::array<std::uint8_t, 4> corner;
    // The starting values lie outside any frame, so the first bright pixel replaces all four. A
    // frame without bright pixels leaves top greater than bottom.
    int brightRowsTop = 1 << 30;
    int brightRowsBottom = -1;
    int brightColumnsLeft = 1 << 30;
    int brightColumnsRight = -1;
};

IdleShape shapeOf(const PixelBuffer& frame)
{
    IdleShape shape{pixelAt(frame, 0, 0)};
    for (int row = 0; row < frame.height(); ++row) {
        for (int column = 0; column < frame.width(); ++column) {
            // Index 1 is green. The background is about 14, so 120 picks out the text and skips
            // its faint smoothed edges.
            if (pixelAt(frame, column, row)[1] < 120)
                continue;
            shape.brightRowsTop = std::min(shape.brightRowsTop, row);
            shape.brightRowsBottom = std::max(shape.brightRowsBottom, row);
            shape.brightColumnsLeft = std::min(shape.brightColumnsLeft, column);
            shape.brightColumnsRight = std::max(shape.brightColumnsRight, column);
        }
    }
    return shape;
}

TEST(CameraPixels, IdleFrameDrawsTheWaitingPictureAtThePoolsScale)
{
    // Only numbers are kept, so the temporary pool and frame may go at the end of the statement.
    const IdleShape full = shapeOf(*hdPool().idleFrame());
    const IdleShape half = shapeOf(*CameraPixels(pixelFormatBGRA, false, 960, 540).idleFrame());

    // Gray level 0.055 of an opaque near-black background.
    EXPECT_EQ(full.corner, (std::array<std::uint8_t, 4>{14, 14, 14, 255}));
    // The background must not depend on the scale.
    EXPECT_EQ(half.corner, full.corner);
    // The product word's top sits above the middle and the message's bottom below it, centred.
    EXPECT_LT(full.brightRowsTop, 1080 - 565);
    // 1080 - 485 is row 595, so the last bright row must fall between 586 and 609.
    EXPECT_GT(full.brightRowsBottom, 1080 - 485 - 10);
    EXPECT_LT(full.brightRowsBottom, 1080 - 485 + 15);
    // In columns 0 to 1919, centred text has left and right edges that add up to 1919. A sum off
    // by 8 means 4 pixels off centre.
    EXPECT_NEAR(full.brightColumnsLeft + full.brightColumnsRight, 1919, 8);
    // Doubling the half-size result doubles its rounding as well, hence the tolerance.
    EXPECT_NEAR(half.brightRowsTop * 2, full.brightRowsTop, 6);
    EXPECT_NEAR(half.brightRowsBottom * 2, full.brightRowsBottom, 6);
    EXPECT_NEAR(half.brightColumnsLeft * 2, full.brightColumnsLeft, 8);
}

TEST(CameraPixels, SampleLastsOneFrameAtTheGivenTimeWithoutDecodeTime)
{
    // The pool is a temporary that is gone after this line, so the buffer has to outlive it.
    const PixelBufferRef buffer = hdPool().makeBuffer();
    const MediaSample sample = CameraPixels::sampleBuffer(buffer, MediaTime{90, 600});
    EXPECT_EQ(sample.duration, (MediaTime{1, 30}));
    EXPECT_EQ(sample.presentation, (MediaTime{90, 600}));
    // The sample carries no decode time, only the presentation time it was given.
    EXPECT_FALSE(sample.decode.isValid());
    EXPECT_EQ(sample.pixels, buffer);
    EXPECT_THAT([] { (void)CameraPixels::sampleBuffer(nullptr, MediaTime{0, 30}); },
        ThrowsError<CameraFrameError>("The camera picture format could not be read."));
}

} // namespace
} // namespace ostrel
