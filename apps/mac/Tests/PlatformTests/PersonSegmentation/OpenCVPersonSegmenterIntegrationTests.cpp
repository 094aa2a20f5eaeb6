// The real person segmenter on a real photograph: the astronaut portrait of python3-skimage's
// data, with the models scripts/setup installs and converts.
#include "Platform/PersonSegmentation/OpenCVPersonSegmenter.hpp"

#include "Platform/Media/ImageDecoder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ostrel {
namespace {

// A missing photograph raises nothing here: the bytes are simply empty, and the caller asserts
// that an image came back.
std::optional<ImageDecoder::Image> astronaut()
{
    std::ifstream in("/usr/lib/python3/dist-packages/skimage/data/astronaut.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ImageDecoder::decode(bytes);
}

// The mean mask value, 0 ... 1, over a box given in the photograph's pixels.
double meanOver(const PersonMask& mask, std::int64_t photoWidth, std::int64_t photoHeight, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    int count = 0;
    // The mask may have another size than the photograph, so the box is scaled to it. With a
    // photograph 512 wide and a mask 256 wide, x from 185 to 265 becomes 92 up to but not
    // including 132. Multiplying before dividing keeps the integer arithmetic from rounding to
    // zero.
    for (std::int64_t y = y0 * mask.height / photoHeight; y < y1 * mask.height / photoHeight; ++y)
        for (std::int64_t x = x0 * mask.width / photoWidth; x < x1 * mask.width / photoWidth; ++x, ++count)
            sum += mask.bytes[static_cast<std::size_t>(y * mask.width + x)] / 255.0;
    return count ? sum / count : 0;
}

TEST(OpenCVPersonSegmenter, FindsThePresenterAndLeavesTheShuttleOut)
{
    const auto folder = OpenCVPersonSegmenter::modelFolder();
    ASSERT_TRUE(folder) << "scripts/setup converts the models into .deps/selfie-segmentation";
    OpenCVPersonSegmenter segmenter(*folder);
    ASSERT_TRUE(segmenter.isAvailable());
    const auto photo = astronaut();
    ASSERT_TRUE(photo);
    // Each quality has to meet the same bounds: the face box nearly all person, the shuttle box
    // nearly none.
    for (const auto quality : {SegmentationQuality::fast, SegmentationQuality::balanced, SegmentationQuality::accurate}) {
        SCOPED_TRACE(static_cast<int>(quality));
        const auto mask = segmenter.segment(photo->bgra.data(), photo->width, photo->height, quality);
        ASSERT_TRUE(mask);
        EXPECT_GT(meanOver(*mask, photo->width, photo->height, 185, 80, 265, 170), 0.85) << "the face";
        EXPECT_LT(meanOver(*mask, photo->width, photo->height, 385, 40, 445, 240), 0.05) << "the shuttle";
    }
}

TEST(OpenCVPersonSegmenter, IsUnavailableWithoutItsModels)
{
    OpenCVPersonSegmenter segmenter("/nonexistent");
    EXPECT_FALSE(segmenter.isAvailable());
    // A full frame of 16 by 16 pixels at four bytes each, so the missing result comes from the
    // missing models and not from a short buffer.
    const std::vector<std::uint8_t> frame(16 * 16 * 4, 0);
    EXPECT_FALSE(segmenter.segment(frame.data(), 16, 16, SegmentationQuality::accurate));
}

} // namespace
} // namespace ostrel
