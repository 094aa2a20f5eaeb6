// A still screen's picture sent again for the next slot of a recording or a live stream: the same
// buffer with a new time, which the compositor takes as the picture it has, not as a new one; and
// the last picture of a screen whose stream stopped, which the compositor itself sends on.
#include "Composite/Compositor.hpp"

#include "Composite/LiveFrameSink.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// What a live output was handed: the first pixel of each frame and its capture time.
class WatchingSink final : public LiveFrameSink {
public:
    void start() override {}
    void stop() override {}
    bool append(std::string_view, int, int) override { return true; }
    bool appendCaptured(std::string_view bgra, int, int, std::optional<double> capturedAt) override
    {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, bgra.data(), 4);
        const std::lock_guard lock(mutex);
        pixels.push_back(pixel & 0xFFFFFF);
        times.push_back(capturedAt);
        return true;
    }
    bool isRunning() const override { return true; }
    bool ready() const override { return true; }
    std::string label() const override { return "Live"; }
    std::string message() const override { return {}; }
    std::string failure() const override { return {}; }
    std::int64_t frames() const override { return 0; }

    // What it was handed so far, for a test that reads while another thread delivers.
    std::pair<std::vector<std::uint32_t>, std::vector<std::optional<double>>> handed() const
    {
        const std::lock_guard lock(mutex);
        return {pixels, times};
    }
    std::size_t count() const { return handed().first.size(); }

    mutable std::mutex mutex;
    std::vector<std::uint32_t> pixels;
    std::vector<std::optional<double>> times;
};

constexpr std::uint32_t blue = 0x0000FF;
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t green = 0x00FF00;

void paint(PixelBuffer& buffer, std::uint32_t colour)
{
    for (int y = 0; y < buffer.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(buffer.plane(0) + buffer.bytesPerRow(0) * static_cast<std::size_t>(y));
        std::fill(row, row + buffer.width(), colour | 0xFF000000);
    }
}

PixelBufferRef screen(std::uint32_t colour)
{
    PixelBufferRef buffer = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, 1280, 720), false);
    paint(*buffer, colour);
    return buffer;
}

double seconds(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

TEST(CompositorStillScreen, ARepeatIsNotReadAgainAndGoesToTheOutputsAtItsNewTime)
{
    Compositor compositor;
    auto live = std::make_shared<WatchingSink>();
    ASSERT_EQ(compositor.startPublishing(live), "");
    compositor.setCaptureSize(1280, 720);
    const auto taken = std::chrono::steady_clock::now() - 100ms;

    const PixelBufferRef still = screen(blue);
    const auto first = compositor.presentScreen(still, taken, "display-1", "Display 1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frames, 1);

    // Pixels that changed behind the repeat show that it was not read again.
    paint(*still, red);
    EXPECT_FALSE(compositor.presentScreen(still, taken + 33ms, "display-1", "Display 1"))
        << "the preview shows the picture already";
    ASSERT_EQ(live->pixels.size(), 2u) << "the outputs get their frame for the slot";
    EXPECT_EQ(live->pixels[1], blue);
    ASSERT_TRUE(live->times[1]);
    EXPECT_NEAR(*live->times[1], seconds(taken + 33ms), 1e-6) << "at the repeat's own time";

    // Another buffer is another picture, whatever it holds; so is the same buffer of another source.
    const auto next = compositor.presentScreen(screen(red), taken + 66ms, "display-1", "Display 1");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->frames, 2);
    EXPECT_EQ(live->pixels.back(), red);
    EXPECT_TRUE(compositor.presentScreen(still, taken + 80ms, "display-2", "Display 2"));
    EXPECT_EQ(compositor.displaySourceID(), "display-2");
}

TEST(CompositorStillScreen, ARedrawShowsTheLastPicturesAgainAndFeedsNoOutput)
{
    Compositor compositor;
    EXPECT_FALSE(compositor.redrawPreview()) << "nothing to draw yet";
    auto live = std::make_shared<WatchingSink>();
    ASSERT_EQ(compositor.startPublishing(live), "");
    compositor.setCaptureSize(1280, 720);
    ASSERT_TRUE(compositor.presentScreen(screen(green), std::chrono::steady_clock::now(), "display-1", "Display 1"));

    const auto again = compositor.redrawPreview();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->frames, 2);
    EXPECT_EQ(again->width, 960);
    EXPECT_EQ(live->pixels.size(), 1u);
}

std::uint32_t firstPixel(const Compositor::PresentedDisplay& shown)
{
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, shown.image->bgra.data(), 4);
    return pixel & 0xFFFFFF;
}

// While nothing shows the preview and no output takes the frames, a screen picture is kept as the
// stream gave it, not copied or drawn; the newest is copied once a draw needs it.
TEST(CompositorStillScreen, AnUnseenPictureIsKeptUncopiedUntilTheShownPreviewOrAnOutputNeedsIt)
{
    Compositor compositor;
    compositor.setCaptureSize(1280, 720);
    compositor.setPreviewShown(false);
    const auto taken = std::chrono::steady_clock::now();
    EXPECT_FALSE(compositor.presentScreen(screen(green), taken, "display-1", "Display 1"));
    const PixelBufferRef newest = screen(blue);
    EXPECT_FALSE(compositor.presentScreen(newest, taken + 33ms, "display-1", "Display 1")) << "nothing is drawn";
    EXPECT_FALSE(compositor.redrawPreview()) << "not for a change of the studio either";
    paint(*newest, red);

    compositor.setPreviewShown(true);
    const auto shown = compositor.redrawPreview();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frames, 1);
    EXPECT_EQ(firstPixel(*shown), red) << "the newest picture, read as the preview needs it";

    // An output takes every frame while the preview stays unseen; the preview gets none.
    compositor.setPreviewShown(false);
    auto live = std::make_shared<WatchingSink>();
    ASSERT_EQ(compositor.startPublishing(live), "");
    EXPECT_FALSE(compositor.presentScreen(screen(green), taken + 66ms, "display-1", "Display 1"));
    ASSERT_EQ(live->pixels.size(), 1u);
    EXPECT_EQ(live->pixels[0], green);
}

// A stream that stopped by itself sends nothing more, and the program's frames came with its
// pictures: the compositor sends the last one on at the record rate, each at its own slot's time,
// until a picture of a new stream comes. A picture the stopped stream took before its stop, still on
// its way, does not end it; a held capture gets nothing.
TEST(CompositorStillScreen, AStoppedScreensLastPictureGoesOnToTheOutputsUntilANewStreamsPicture)
{
    Compositor compositor;
    auto live = std::make_shared<WatchingSink>();
    ASSERT_EQ(compositor.startPublishing(live), "");
    compositor.setCaptureSize(1280, 720);
    const auto taken = std::chrono::steady_clock::now();
    ASSERT_TRUE(compositor.presentScreen(screen(blue), taken - 10ms, "display-1", "Display 1"));

    const double stopping = seconds(std::chrono::steady_clock::now());
    compositor.noteScreenStopped("The display is not available.");
    ASSERT_TRUE(testing::until([&] { return live->count() >= 11; }, 10s)) << live->count() << " frames";
    {
        const auto [pixels, times] = live->handed();
        for (std::size_t frame = 1; frame < pixels.size(); ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(pixels[frame], blue);
            ASSERT_TRUE(times[frame]);
            EXPECT_GE(*times[frame], stopping) << "at its slot's time";
            EXPECT_GT(*times[frame], *times[frame - 1]);
        }
    }

    ASSERT_TRUE(compositor.presentScreen(screen(red), taken, "display-1", "Display 1"));
    const std::size_t late = live->count();
    ASSERT_TRUE(testing::until([&] { return live->count() >= late + 5; }, 10s)) << "the late picture goes on";
    EXPECT_EQ(live->handed().first.back(), red);

    ASSERT_TRUE(compositor.presentScreen(screen(blue), std::chrono::steady_clock::now(), "display-1", "Display 1"));
    const std::size_t resumed = live->count();
    EXPECT_TRUE(testing::stillFalseAfter([&] { return live->count() > resumed; }, 300ms))
        << live->count() - resumed << " frames after a new stream's picture";

    compositor.noteScreenStopped("The window is gone.");
    ASSERT_TRUE(testing::until([&] { return live->count() > resumed; }, 10s));
    compositor.setCaptureHeld(true);
    const std::size_t held = live->count();
    EXPECT_TRUE(testing::stillFalseAfter([&] { return live->count() > held; }, 300ms)) << "none while held";
}

} // namespace
} // namespace ostrel
