#include "Composite/RecentPeak.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

void RecentPeak::note(const std::vector<float>& samples, Clock::time_point at)
{
    if (samples.empty())
        return;
    float peak = 0;
    for (const float sample : samples) {
        if (std::isfinite(sample))
            peak = std::max(peak, std::fabs(sample));
    }
    while (!m_blocks.empty() && (m_blocks.front().at + window <= at))
        m_blocks.pop_front();
    // A quieter block older than this one can never again be the loudest within the window.
    while (!m_blocks.empty() && m_blocks.back().peak <= peak)
        m_blocks.pop_back();
    m_blocks.push_back({at, peak});
}

float RecentPeak::level(Clock::time_point now) const
{
    for (const Block& block : m_blocks) {
        if (block.at + window > now)
            return block.peak; // the front of what is still recent is its loudest
    }
    return 0;
}

} // namespace ostrel
