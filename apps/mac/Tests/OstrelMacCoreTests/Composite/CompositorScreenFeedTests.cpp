/*
 * Feeds synthetic pixel buffers to a Compositor and checks both results: the fitted preview
 * returned to the caller and the frames handed on to a live sink. The sink records sizes instead
 * of sending anything, so a test can tell a forwarded frame from a withheld one. Each test builds
 * its own Compositor, because frame counters, output edge, capture size and audio peak build up
 * inside it. In the publishing tests the sink is attached and the sizes are set before a frame is
 * presented.
 */
#include "Composite/Compositor.hpp"

#include "Composite/LiveFrameSink.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

class CountingSink final : public LiveFrameSink {
public:
    void start() override {}
    void stop() override { ++stops; }
    bool append(std::string_view bgra, int width, int height) override
    {
        appended.push_back({width, height});
        // Holds the byte count of the latest frame only, while `appended` keeps the size of every
        // one.
        bytes = bgra.size();
        return true;
    }
    // Running and ready whatever start and stop did, so a missing frame comes from the
    // compositor's own choice.
    bool isRunning() const override { return true; }
    bool ready() const override { return true; }
    std::string label() const override { return "Live"; }
    std::string message() const override { return {}; }
    std::string failure() const override { return {}; }
    std::int64_t frames() const override { return 0; }

    std::vector<OutputFrame> appended;
    std::size_t bytes = 0;
    int stops = 0;
};

std::unique_ptr<PixelBuffer> buffer(PixelFormat format, int width, int height)
{
    // The layout is dereferenced unchecked, so callers must pass a format and size that have one.
    return PixelBuffer::allocate(*PixelLayout::of(format, width, height), false);
}

TEST(CompositorScreenFeed, PresentsBGRAFramesFittedForThePreview)
{
    Compositor compositor;
    // A 420v buffer gives no preview and is not counted: the next frame is still number 1.
    EXPECT_FALSE(compositor.presentPreview(*buffer(pixelFormat420v, 64, 64), std::nullopt, ""));

    const auto first = compositor.presentPreview(*buffer(pixelFormatBGRA, 1920, 1080), "display-1", "Display 1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frames, 1);
    EXPECT_EQ(first->width, 960);
    EXPECT_EQ(first->height, 540);
    ASSERT_TRUE(first->image);
    EXPECT_EQ(first->image->bgra.size(), std::size_t {960} * 540 * 4);
    EXPECT_EQ(compositor.displaySourceID(), "display-1");

    const auto small = compositor.presentPreview(*buffer(pixelFormatBGRA, 640, 360), std::nullopt, "");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->frames, 2);
    EXPECT_EQ(small->width, 640) << "never enlarged";
}

TEST(CompositorScreenFeed, LiveOutputGetsOnlyUnheldFramesOfTheExpectedSize)
{
    Compositor compositor;
    auto sink = std::make_shared<CountingSink>();
    EXPECT_EQ(compositor.startPublishing(sink), "");
    EXPECT_TRUE(compositor.isPublishing());
    compositor.setOutputLongEdge(1280);
    compositor.setCaptureSize(1920, 1080);

    // The long edge becomes 1280, and 1079 × 1280 / 1921 is about 718.96, which must come out as
    // 718, not 719.
    static_cast<void>(compositor.presentPreview(*buffer(pixelFormatBGRA, 1921, 1079), std::nullopt, ""));
    ASSERT_EQ(sink->appended.size(), 1u) << "within two pixels counts as ready";
    EXPECT_EQ(sink->appended.front(), (OutputFrame {1280, 718}));
    EXPECT_EQ(sink->bytes, std::size_t {1280} * 718 * 4);

    // Half the announced capture size is far outside the tolerance, so the frame is counted as
    // stale and the sink gets nothing.
    static_cast<void>(compositor.presentPreview(*buffer(pixelFormatBGRA, 960, 540), std::nullopt, ""));
    EXPECT_EQ(sink->appended.size(), 1u);
    EXPECT_EQ(compositor.skippedStaleCaptures(), 1);

    compositor.setCaptureHeld(true);
    EXPECT_FALSE(compositor.hasDisplayFrame());
    EXPECT_TRUE(compositor.presentPreview(*buffer(pixelFormatBGRA, 1920, 1080), std::nullopt, ""))
        << "the preview still composes while held";
    EXPECT_EQ(sink->appended.size(), 1u);

    // Stopping is tied to the sink's identity: another sink is refused and leaves the current one
    // publishing.
    EXPECT_FALSE(compositor.stopPublishing(std::make_shared<CountingSink>(), false));
    EXPECT_TRUE(compositor.stopPublishing(sink, false));
    EXPECT_EQ(sink->stops, 1);
    EXPECT_FALSE(compositor.isPublishing());
}

// A 4K screen of four coloured columns, the top half darker than the bottom.
std::unique_ptr<PixelBuffer> columns()
{
    auto picture = buffer(pixelFormatBGRA, 3840, 2160);
    for (int y = 0; y < 2160; ++y) {
        // Rows are found through the buffer's own stride, which may be larger than 3840 × 4 bytes.
        std::uint8_t* row = picture->plane(0) + static_cast<std::size_t>(y) * picture->bytesPerRow(0);
        for (int x = 0; x < 3840; ++x) {
            const auto column = static_cast<std::uint8_t>(x / 960);
            // For columns 0 to 3 blue rises from 40 to 220 and red falls from 220 to 70, so
            // neighbours differ clearly and no value overflows a byte.
            row[4 * x] = static_cast<std::uint8_t>(40 + 60 * column);
            row[4 * x + 1] = y < 1080 ? 30 : 200;
            row[4 * x + 2] = static_cast<std::uint8_t>(220 - 50 * column);
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

TEST(CompositorScreenFeed, ThePreviewOfAScaledOutputShowsTheSamePicture)
{
    // While an output takes a smaller picture than the screen, the preview comes from that one.
    const auto screen = columns();
    Compositor alone;
    const auto straight = alone.presentPreview(*screen, std::nullopt, "");
    Compositor publishing;
    auto sink = std::make_shared<CountingSink>();
    ASSERT_EQ(publishing.startPublishing(sink), "");
    publishing.setOutputLongEdge(1280);
    publishing.setCaptureSize(3840, 2160);
    const auto fromOutput = publishing.presentPreview(*screen, std::nullopt, "");
    // Proves that the scaled path really ran, at a third of the screen; otherwise the comparison
    // below would match two identical routes.
    ASSERT_EQ(sink->appended, (std::vector {OutputFrame {1280, 720}}));
    ASSERT_TRUE(straight && fromOutput);
    ASSERT_EQ(fromOutput->width, 960);
    ASSERT_EQ(fromOutput->height, 540);
    ASSERT_EQ(fromOutput->image->bgra.size(), straight->image->bgra.size());
    // In the 960 × 540 preview the columns meet at x = 240, 480 and 720 and the halves at y = 270.
    // The samples stay 10 pixels from those edges, where scaling once or twice may blend
    // differently.
    for (const int y : {10, 260, 280, 530})
        for (const int x : {10, 230, 250, 470, 490, 710, 730, 950}) {
            const std::size_t at = (static_cast<std::size_t>(y) * 960 + static_cast<std::size_t>(x)) * 4;
            for (std::size_t channel = 0; channel < 4; ++channel)
                EXPECT_EQ(fromOutput->image->bgra[at + channel], straight->image->bgra[at + channel])
                    << x << "," << y << " channel " << channel;
        }
}

TEST(CompositorScreenFeed, SystemAudioLevelCountsBlocksAndKeepsThePeak)
{
    Compositor compositor;
    // An empty block is not counted.
    EXPECT_EQ(compositor.ingestSystemAudio({}), (Compositor::MicrophoneLevel {0, 0}));
    // The peak is taken from the magnitude, so -0.75 gives 0.75, and the quieter block after it
    // does not lower it.
    EXPECT_EQ(compositor.ingestSystemAudio({0.25F, -0.75F}), (Compositor::MicrophoneLevel {1, 0.75F}));
    EXPECT_EQ(compositor.ingestSystemAudio({0.5F}), (Compositor::MicrophoneLevel {2, 0.75F}));
}

TEST(CompositorScreenFeed, StoresOnlyTheFourOutputEdges)
{
    Compositor compositor;
    EXPECT_EQ(compositor.outputLongEdge(), 1920);
    for (const std::int64_t edge : {1280, 2560, 3840}) {
        compositor.setOutputLongEdge(edge);
        EXPECT_EQ(compositor.outputLongEdge(), edge);
    }
    // An unsupported edge falls back to 1920 rather than keeping the 3840 set just before.
    compositor.setOutputLongEdge(1000);
    EXPECT_EQ(compositor.outputLongEdge(), 1920);
    // Each side is clamped by itself: the negative width becomes 0 and the height stays 10.
    compositor.setCaptureSize(-4, 10);
    EXPECT_EQ(compositor.captureSize(), (OutputFrame {0, 10}));
}

} // namespace
} // namespace ostrel
