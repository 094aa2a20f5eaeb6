/*
 * Keeps one byte a pixel, 0 for bare and 1 for covered, so rows are filled with memset and
 * searched with memchr. A picture starts with reset, takes one cover for each window in whatever
 * order, and bareRuns then reads the result without changing it.
 */
#include "Platform/ScreenCapture/CoverageMask.hpp"

#include <algorithm>
#include <cstring>

namespace ostrel {

void CoverageMask::reset(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_covered.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
}

void CoverageMask::cover(const ScreenArea& area)
{
    // Clipping comes first: x -10 with width 30 on a picture 100 wide covers columns 0 to 19.
    const int left = std::max(area.x, 0);
    const int right = std::min(area.x + area.width, m_width);
    if (right <= left)
        return;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, m_height); ++y)
        std::memset(m_covered.data() + static_cast<std::size_t>(y) * m_width + left, 1, static_cast<std::size_t>(right - left));
}

std::vector<CoverageMask::Run> CoverageMask::bareRuns() const
{
    std::vector<Run> runs;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = m_covered.data() + static_cast<std::size_t>(y) * m_width;
        const std::uint8_t* end = row + m_width;
        const std::uint8_t* at = row;
        while (at < end) {
            const auto* bare = static_cast<const std::uint8_t*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
            if (!bare)
                break;
            // Covered bytes hold exactly 1, so a row 0 0 1 1 0 gives runs at 0 (length 2) and 4
            // (length 1).
            const auto* covered = static_cast<const std::uint8_t*>(std::memchr(bare, 1, static_cast<std::size_t>(end - bare)));
            const std::uint8_t* stop = covered ? covered : end;
            runs.push_back({static_cast<int>(bare - row), y, static_cast<int>(stop - bare)});
            at = stop;
        }
    }
    return runs;
}

} // namespace ostrel
