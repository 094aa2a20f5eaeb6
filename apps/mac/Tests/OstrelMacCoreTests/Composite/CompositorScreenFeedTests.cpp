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
        bytes = bgra.size();
        return true;
    }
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
    return PixelBuffer::allocate(*PixelLayout::of(format, width, height), false);
}

TEST(CompositorScreenFeed, PresentsBGRAFramesFittedForThePreview)
{
    Compositor compositor;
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

    static_cast<void>(compositor.presentPreview(*buffer(pixelFormatBGRA, 1921, 1079), std::nullopt, ""));
    ASSERT_EQ(sink->appended.size(), 1u) << "within two pixels counts as ready";
    EXPECT_EQ(sink->appended.front(), (OutputFrame {1280, 718}));
    EXPECT_EQ(sink->bytes, std::size_t {1280} * 718 * 4);

    static_cast<void>(compositor.presentPreview(*buffer(pixelFormatBGRA, 960, 540), std::nullopt, ""));
    EXPECT_EQ(sink->appended.size(), 1u);
    EXPECT_EQ(compositor.skippedStaleCaptures(), 1);

    compositor.setCaptureHeld(true);
    EXPECT_FALSE(compositor.hasDisplayFrame());
    EXPECT_TRUE(compositor.presentPreview(*buffer(pixelFormatBGRA, 1920, 1080), std::nullopt, ""))
        << "the preview still composes while held";
    EXPECT_EQ(sink->appended.size(), 1u);

    EXPECT_FALSE(compositor.stopPublishing(std::make_shared<CountingSink>(), false));
    EXPECT_TRUE(compositor.stopPublishing(sink, false));
    EXPECT_EQ(sink->stops, 1);
    EXPECT_FALSE(compositor.isPublishing());
}

TEST(CompositorScreenFeed, SystemAudioLevelCountsBlocksAndKeepsThePeak)
{
    Compositor compositor;
    EXPECT_EQ(compositor.ingestSystemAudio({}), (Compositor::MicrophoneLevel {0, 0}));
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
    compositor.setOutputLongEdge(1000);
    EXPECT_EQ(compositor.outputLongEdge(), 1920);
    compositor.setCaptureSize(-4, 10);
    EXPECT_EQ(compositor.captureSize(), (OutputFrame {0, 10}));
}

} // namespace
} // namespace ostrel
