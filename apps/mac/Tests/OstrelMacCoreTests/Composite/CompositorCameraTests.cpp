/*
 * Checks how the compositor takes in camera frames, a second camera's frames and microphone
 * blocks, with a fresh compositor for each test. Camera frames go in as allocated pixel buffers
 * and come back as fitted preview pictures, or as nothing when the format or size is refused.
 * Microphone blocks feed a running count and peak. Second-camera frames carry the epoch handed out
 * by a retirement, and a later retirement shuts out frames of the earlier one.
 */
#include "Composite/Compositor.hpp"

#include "Platform/Media/PixelBuffer.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Gives null when no layout exists for the format and size, so callers that don't expect that must
// check before dereferencing.
PixelBufferRef frame(PixelFormat format, int width, int height)
{
    const auto layout = PixelLayout::of(format, width, height);
    return layout ? PixelBuffer::allocate(*layout, false) : nullptr;
}

TEST(CompositorCamera, PresentsReadableBGRAFramesFittedForThePreview)
{
    Compositor compositor;
    const struct {
        const char* label;
        PixelBufferRef buffer;
        std::optional<std::pair<int, int>> shown;
    } cases[] = {
        {"a large frame is fitted to 960", frame(pixelFormatBGRA, 1920, 1080), std::pair {960, 540}},
        {"a small frame is never enlarged", frame(pixelFormatBGRA, 640, 480), std::pair {640, 480}},
        {"another pixel format", frame(pixelFormat420v, 64, 48), std::nullopt},
        {"a side above 8192", frame(pixelFormatBGRA, 8200, 16), std::nullopt},
    };
    // Counts accepted frames only: the two refused cases must leave the compositor's own count at
    // 2.
    std::int64_t presented = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.buffer);
        const auto picture = compositor.presentCamera(*c.buffer, "usb-Cam", "Cam");
        ASSERT_EQ(picture.has_value(), c.shown.has_value());
        if (!picture)
            continue;
        EXPECT_EQ(std::pair(picture->width, picture->height), *c.shown);
        // Four bytes a pixel with no row padding: 960 by 540 gives 2,073,600 bytes.
        EXPECT_EQ(picture->image->bgra.size(), 4U * static_cast<std::size_t>(picture->width * picture->height));
        EXPECT_EQ(picture->frames, ++presented);
    }
    EXPECT_EQ(compositor.cameraDeviceID(), "usb-Cam");
}

TEST(CompositorCamera, CountsNonEmptyMicrophoneBlocksAndKeepsThePeak)
{
    Compositor compositor;
    EXPECT_EQ(compositor.ingestMicrophone({0.2F, -0.7F}, 48000, 1.5, "default", "Mic"), (Compositor::MicrophoneLevel {1, 0.7F}));
    // An empty block changes neither the count nor the peak, which is the largest absolute sample,
    // here from -0.7.
    EXPECT_EQ(compositor.ingestMicrophone({}, 48000, std::nullopt, "default", "Mic"), (Compositor::MicrophoneLevel {1, 0.7F}));
    EXPECT_EQ(compositor.ingestMicrophone({0.1F}, 48000, std::nullopt, "default", "Mic"), (Compositor::MicrophoneLevel {2, 0.7F}));
}

TEST(CompositorCamera, TakesSecondCameraFramesOnlyOfTheCurrentEpoch)
{
    Compositor compositor;
    const PixelBufferRef buffer = frame(pixelFormatBGRA, 64, 48);
    const Compositor::SecondCameraRetirement first = compositor.retireSecondCamera();
    EXPECT_EQ(first.epoch, 1U);
    EXPECT_FALSE(first.picture) << "nothing to redraw without a camera frame";
    EXPECT_FALSE(compositor.presentSecondCamera(*buffer, first.epoch, "usb-Side", "Side"))
        << "a second camera alone draws no program picture";
    EXPECT_TRUE(compositor.hasSecondCameraFrame());

    ASSERT_TRUE(compositor.presentCamera(*buffer, "default", "Camera"));
    const Compositor::SecondCameraRetirement second = compositor.retireSecondCamera();
    EXPECT_EQ(second.epoch, 2U);
    EXPECT_TRUE(second.picture) << "the camera frame is redrawn at once";
    EXPECT_FALSE(compositor.hasSecondCameraFrame());
    // Epoch 1 is over once the second retirement has returned 2, so this frame is not even stored.
    EXPECT_FALSE(compositor.presentSecondCamera(*buffer, first.epoch, "usb-Side", "Side"));
    EXPECT_FALSE(compositor.hasSecondCameraFrame());
}

} // namespace
} // namespace ostrel
