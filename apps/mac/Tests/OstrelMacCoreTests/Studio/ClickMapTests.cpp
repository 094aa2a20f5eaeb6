/*
 * Follows a click from screen pixels through the scaled program frame, the layout slot and the
 * recorder canvas, and checks the even-sided output sizes. A click on a part of the screen that is
 * not in the picture gives nullopt.
 */
#include "Studio/ClickMap.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Point = std::optional<std::pair<std::int32_t, std::int32_t>>;

ClickComposition composition(StudioLayout layout, bool hasCamera, FrameFit fit = FrameFit::fill,
    FillAspect aspect = FillAspect::source)
{
    return {layout, hasCamera, {fit, FillCrop::center, aspect}};
}

TEST(ClickMap, PlacesPointsThroughLayoutAndRecorderFrame)
{
    struct Case {
        const char* label;
        std::int64_t x, y, width, height, longEdge;
        ClickComposition composition;
        std::int64_t canvasWidth, canvasHeight;
        Point point;
    };
    // Side by side: the screen is halved to 960x540 and centred in a 960x1080 slot, so y is 540 /
    // 2 + 270 = 540. Scaling 1919 by half gives 959.5, which is cut to 959. In the square recorder
    // the frame is 1280x720 with 280 rows above it, so y is 360 + 280 = 640. The wide window keeps
    // 810 of 1080 rows starting at 135, so a click at y = 10 is lost.
    const Case cases[] = {
        {"straight through", 960, 540, 1920, 1080, 1920, composition(StudioLayout::pip, true), 1920, 1080, Point{{960, 540}}},
        {"fitted into half of side by side", 960, 540, 1920, 1080, 1920,
            composition(StudioLayout::sideBySide, true, FrameFit::fit), 1920, 1080, Point{{480, 540}}},
        {"side by side without camera is the whole frame", 960, 540, 1920, 1080, 1920,
            composition(StudioLayout::sideBySide, false, FrameFit::fit), 1920, 1080, Point{{960, 540}}},
        {"screen not shown", 960, 540, 1920, 1080, 1920, composition(StudioLayout::fullCamera, true), 1920, 1080, std::nullopt},
        {"full camera without camera", 960, 540, 1920, 1080, 1920, composition(StudioLayout::fullCamera, false), 1920,
            1080, Point{{960, 540}}},
        {"smart with camera acts as pip", 100, 100, 1920, 1080, 1920, composition(StudioLayout::smart, true), 1920, 1080,
            Point{{100, 100}}},
        {"scaled down to the long edge", 1919, 1079, 3840, 2160, 1920, composition(StudioLayout::pip, false), 1920, 1080,
            Point{{959, 539}}},
        {"letterboxed into a square recorder", 960, 540, 1920, 1080, 1920, composition(StudioLayout::pip, false), 1280,
            1280, Point{{640, 640}}},
        {"no recorder: clamped to the program frame", 5000, 5000, 1920, 1080, 1920,
            composition(StudioLayout::pip, false, FrameFit::stretch), 0, 0, Point{{1919, 1079}}},
        {"cut away by a wide fill window", 720, 10, 1440, 1080, 1920,
            composition(StudioLayout::pip, false, FrameFit::fill, FillAspect::wide), 1440, 810, std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(ClickMap::place(item.x, item.y, item.width, item.height, item.longEdge, item.composition,
                      item.canvasWidth, item.canvasHeight),
            item.point);
    }
}

TEST(OutputSizeMath, FitsWithinTheLongEdgeWithEvenSides)
{
    // A smaller source is not enlarged to the long edge; its odd sides just drop to even ones.
    EXPECT_EQ(OutputSizeMath::fit(1921, 1081, 3840), (OutputFrame{1920, 1080}));
    EXPECT_EQ(OutputSizeMath::fit(3840, 2160, 1280), (OutputFrame{1280, 720}));
    // A tenth of 3 rows would be no row at all, so a side never falls below 2. The same floor
    // answers the all-zero input.
    EXPECT_EQ(OutputSizeMath::fit(1000, 3, 100), (OutputFrame{100, 2}));
    EXPECT_EQ(OutputSizeMath::fit(0, 0, 0), (OutputFrame{2, 2}));
}

} // namespace
} // namespace ostrel
