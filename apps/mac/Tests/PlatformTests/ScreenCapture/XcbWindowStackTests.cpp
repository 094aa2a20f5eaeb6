#include "Platform/ScreenCapture/XcbWindowStack.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// Pixel by pixel: every pixel of the areas outside the hole is in exactly one piece, and no piece
// holds a pixel of the hole or one outside the areas.
TEST(ScreenAreas, WhatLiesOutsideAHoleIsCoveredOnceAndNothingElse)
{
    struct Case {
        const char* name;
        std::vector<ScreenArea> areas;
        ScreenArea hole;
    };
    for (const Case& c : {
             Case {"a hole in the middle", {{0, 0, 10, 8}}, {3, 2, 4, 3}},
             Case {"a hole over a corner", {{0, 0, 10, 8}}, {6, -2, 10, 5}},
             Case {"a band across", {{0, 0, 10, 8}}, {-1, 3, 20, 2}},
             Case {"a hole beside it", {{0, 0, 10, 8}}, {10, 0, 4, 8}},
             Case {"a hole over all of it", {{2, 2, 4, 4}}, {0, 0, 10, 10}},
             Case {"two areas, one cut", {{0, 0, 4, 4}, {6, 0, 4, 4}}, {7, 1, 2, 2}},
         }) {
        SCOPED_TRACE(c.name);
        const std::vector<ScreenArea> pieces = areasOutside(c.areas, c.hole);
        for (int y = -3; y < 12; ++y) {
            for (int x = -3; x < 14; ++x) {
                const auto holds = [x, y](const ScreenArea& area) {
                    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                };
                const bool expected = std::any_of(c.areas.begin(), c.areas.end(), holds) && !holds(c.hole);
                const auto count = std::count_if(pieces.begin(), pieces.end(), holds);
                ASSERT_EQ(count, expected ? 1 : 0) << "at " << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace ostrel
