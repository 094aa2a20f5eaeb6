/*
 * Checks where the screen, the camera and a third slot land on a canvas for each layout, and how
 * the bubble gets its width and place. The tests go through one helper that fills in the usual
 * camera and bubble values, so a case states just what differs. Expected numbers are worked out
 * for a 1920x1080 canvas with a 1280x720 camera. The last test also holds the layout to the bubble
 * position that dragging would give.
 */
#include "Studio/BubbleDrag.hpp"
#include "Studio/LayoutMath.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using Slot = std::optional<LayoutSlot>;

// The defaults describe a widescreen bubble in the bottom right corner: x and y run from 0 at the
// left and top to 1 at the right and bottom, and values outside that push the bubble past the
// edge. A span, when set, gives the width in pixels and overrides the size.
struct Bubble {
    double x = 1;
    double y = 1;
    double size = 0.22;
    BubbleShape shape = BubbleShape::widescreen;
    bool keepFraction = false;
    std::optional<std::int64_t> span;
};

LayoutFrames framesOf(StudioLayout layout, std::int64_t width, std::int64_t height, const Bubble& bubble = {},
    bool hasCamera = true, std::int64_t cameraWidth = 1280, std::int64_t cameraHeight = 720)
{
    return LayoutMath::frames(layout, width, height, cameraWidth, cameraHeight, hasCamera, bubble.x, bubble.y,
        bubble.size, bubble.shape, bubble.keepFraction, bubble.span, 0.22);
}

TEST(LayoutMath, WorkedExamplesOnAFullHDCanvas)
{
    const LayoutSlot screen {0, 0, 1920, 1080};
    struct Case {
        const char* label;
        StudioLayout layout;
        Bubble bubble;
        LayoutFrames frames;
    };
    // The default bubble is 0.22 * 1920 = 422 wide and 236 high, both even, and sits 8 pixels from
    // the edges: 1920 - 422 - 8 = 1490 and 1080 - 236 - 8 = 836. The tall portrait is limited by
    // the canvas height and touches the right and bottom edges instead. Pushed fully past a side,
    // a bubble still shows 48 pixels: 422 - 374 on the left, 1920 - 1872 on the right.
    const Case cases[] = {
        {"pip widescreen", StudioLayout::pip, {}, {screen, LayoutSlot {1490, 836, 422, 236}, {}}},
        {"pip legacy size", StudioLayout::pip, {.size = 0.28}, {screen, LayoutSlot {1376, 772, 536, 300}, {}}},
        {"pip circle top left", StudioLayout::pip, {.x = 0, .y = 0, .shape = BubbleShape::circle},
            {screen, LayoutSlot {8, 8, 422, 422}, {}}},
        {"pip cutout", StudioLayout::pip, {.shape = BubbleShape::cutout}, {screen, LayoutSlot {1490, 650, 422, 422}, {}}},
        {"pip portrait", StudioLayout::pip, {.shape = BubbleShape::portrait},
            {screen, LayoutSlot {1490, 322, 422, 750}, {}}},
        {"pip tall portrait loses its margin", StudioLayout::pip, {.size = 0.60, .shape = BubbleShape::portrait},
            {screen, LayoutSlot {1314, 2, 606, 1078}, {}}},
        {"pip past the left edge", StudioLayout::pip, {.x = -1, .y = 0.5}, {screen, LayoutSlot {-374, 422, 422, 236}, {}}},
        {"pip past the right edge", StudioLayout::pip, {.x = 2, .y = 0.5}, {screen, LayoutSlot {1872, 422, 422, 236}, {}}},
        {"presenter slides", StudioLayout::presenterSlides, {},
            {LayoutSlot {614, 0, 1306, 1080}, LayoutSlot {0, 0, 614, 1080}, {}}},
        {"three way", StudioLayout::threeWay, {},
            {LayoutSlot {0, 0, 1280, 1080}, LayoutSlot {1280, 0, 640, 540}, LayoutSlot {1280, 540, 640, 540}}},
        {"grid", StudioLayout::grid, {}, {LayoutSlot {0, 0, 960, 540}, LayoutSlot {960, 0, 960, 540}, {}}},
        {"side by side", StudioLayout::sideBySide, {}, {LayoutSlot {0, 0, 960, 1080}, LayoutSlot {960, 0, 960, 1080}, {}}},
        {"full", StudioLayout::full, {}, {screen, {}, {}}},
        {"full camera", StudioLayout::fullCamera, {}, {{}, screen, {}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(framesOf(item.layout, 1920, 1080, item.bubble), item.frames);
        // An odd canvas is the even one below it.
        EXPECT_EQ(framesOf(item.layout, 1921, 1081, item.bubble), item.frames);
    }
}

TEST(LayoutMath, TinyCanvasesAndMissingCamerasLeaveTheScreenAlone)
{
    for (const auto layout : StudioLayout::allCases) {
        SCOPED_TRACE(StudioLayout(layout).rawValue());
        // A side below 2 pixels yields no slots at all, not even the screen.
        EXPECT_EQ(framesOf(layout, 1, 1080), LayoutFrames {});
        EXPECT_EQ(framesOf(layout, 1920, 0), LayoutFrames {});
        // Two pixels are enough for one picture but not for a split or a bubble, so the main
        // picture takes the whole canvas.
        const LayoutFrames narrow = framesOf(layout, 2, 1080);
        if (layout == StudioLayout::fullCamera)
            EXPECT_EQ(narrow, (LayoutFrames {{}, LayoutSlot {0, 0, 2, 1080}, {}}));
        else
            EXPECT_EQ(narrow, (LayoutFrames {LayoutSlot {0, 0, 2, 1080}, {}, {}}));
        // Without a camera even the full camera layout falls back to the screen.
        EXPECT_EQ(framesOf(layout, 1920, 1080, {}, /*hasCamera=*/false), (LayoutFrames {LayoutSlot {0, 0, 1920, 1080}, {}, {}}));
    }
    EXPECT_EQ(framesOf(StudioLayout::smart, 1920, 1080), framesOf(StudioLayout::pip, 1920, 1080));
    EXPECT_EQ(framesOf(StudioLayout::custom, 1920, 1080), framesOf(StudioLayout::pip, 1920, 1080));
    // A camera of zero size counts as no camera.
    EXPECT_EQ(framesOf(StudioLayout::pip, 1920, 1080, {}, true, 0, 0), (LayoutFrames {LayoutSlot {0, 0, 1920, 1080}, {}, {}}));
}

TEST(LayoutMath, BubbleWidthFollowsTheSizeRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        Bubble bubble;
        std::int64_t width;
    };
    // The value 0.28 takes its own path: 537.6 becomes 536, while 0.2801 gives 537.8 and rounds to
    // 538. Sizes are held between 0.12 and 0.60, but a kept fraction may go down to 0.02, or 38
    // pixels. Odd spans drop to the even number below, with 2 as the least.
    const Case cases[] = {
        {"legacy 0.28 uses the integer width", {.size = 0.28}, 536},
        {"within 1e-7 of 0.28", {.size = 0.28000005}, 536},
        {"not finite is 0.28", {.size = nan}, 536},
        {"0.2801 rounds", {.size = 0.2801}, 538},
        {"raised to 0.12", {.size = 0.05}, 230},
        {"capped at 0.60", {.size = 0.9}, 1152},
        {"kept fraction", {.size = 0.05, .keepFraction = true}, 96},
        {"kept fraction raised to 0.02", {.size = 0.001, .keepFraction = true}, 38},
        {"span 1", {.span = 1}, 2},
        {"span 3", {.span = 3}, 2},
        {"span replaces the size", {.size = 0.5, .span = 301}, 300},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        const auto camera = framesOf(StudioLayout::pip, 1920, 1080, item.bubble).camera;
        ASSERT_TRUE(camera.has_value());
        EXPECT_EQ(camera->width, item.width);
    }
}

TEST(LayoutMath, RoundBubblePastACornerIsPulledInJustEnough)
{
    const Bubble circle {.x = -0.9, .y = -0.9, .shape = BubbleShape::circle};
    // -0.9 of a 422 box plus the margin puts the box at (-372, -372).
    const auto pulled = framesOf(StudioLayout::pip, 1920, 1080, circle).camera;
    ASSERT_TRUE(pulled.has_value());
    // At (-372, -372) a 50 pixel corner of the box is on the canvas, but the circle misses it: its
    // centre is about 228 pixels from the canvas corner and its radius is 211.
    const auto [x, y] = BubbleDrag::seated(-372, -372, 1920, 1080, 422, 422, BubbleShape::circle, 0.22);
    EXPECT_EQ(*pulled, (LayoutSlot {x, y, 422, 422}));
    EXPECT_GT(x, -372);
    EXPECT_TRUE(BubbleDrag::maskVisible(x, y, 1920, 1080, 422, 422, BubbleShape::circle, 0.22));
    // One step back out hides the circle again, which proves it was moved no further than needed.
    EXPECT_FALSE(BubbleDrag::maskVisible(x - 1, y - 1, 1920, 1080, 422, 422, BubbleShape::circle, 0.22));

    Bubble square = circle;
    square.shape = BubbleShape::square;
    // A square fills its corner, so the same place is already visible and stays.
    EXPECT_EQ(framesOf(StudioLayout::pip, 1920, 1080, square).camera, (Slot {LayoutSlot {-372, -372, 422, 422}}));
}

} // namespace
} // namespace ostrel
