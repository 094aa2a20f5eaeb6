// Which pixels of a picture the windows on it cover, and the runs of each row they leave bare:
// where a composed display can take the desktop's own pixels from the screen. Plain memory;
// belongs to its owner's thread.
#pragma once

#include "Platform/ScreenCapture/XcbWindowStack.hpp"

#include <cstdint>
#include <vector>

namespace ostrel {

class CoverageMask {
public:
    struct Run {
        int x = 0;
        int y = 0;
        int length = 0;
    };

    // Nothing covered on a picture of this size.
    void reset(int width, int height);
    // The part of `area` inside the picture; nothing for the rest.
    void cover(const ScreenArea& area);
    // The bare pixels, top row first and left to right in a row.
    [[nodiscard]] std::vector<Run> bareRuns() const;

private:
    std::vector<std::uint8_t> m_covered; // one byte a pixel, row after row
    int m_width = 0;
    int m_height = 0;
};

} // namespace ostrel
