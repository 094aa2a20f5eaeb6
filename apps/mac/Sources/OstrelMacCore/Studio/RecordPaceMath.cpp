/*
 * Works out a recording's bit rate from its picture size and rate, and decides which frames a
 * pacing recorder takes and when the next one is due.
 */
#include "Studio/RecordPaceMath.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

std::uint32_t RecordPaceMath::recordBitrateBps(std::int64_t width, std::int64_t height, std::int64_t fps, bool high)
{
    const auto w = static_cast<std::uint64_t>(width < 2 ? 2 : width);
    const auto h = static_cast<std::uint64_t>(height < 2 ? 2 : height);
    const auto f = static_cast<std::uint64_t>(fps < 1 ? 1 : fps);
    const std::uint64_t pixels = w * h * f;
    // 1920 × 1080 at 30 is 62,208,000 pixels a second: 12,441,600 bits, or 18,662,400 for high
    // quality.
    const std::uint64_t rate = pixels / 5 + (high ? pixels / 10 : 0);
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(rate, 6'000'000, 80'000'000));
}

bool RecordPaceMath::acceptsRecordFrame(double now, std::optional<double> due)
{
    return !due || *due <= now;
}

double RecordPaceMath::nextRecordTime(double acceptedAt, double origin, std::int64_t fps)
{
    const double rate = static_cast<double>(fps < 1 ? 1 : fps);
    const double slot = 1.0 / rate;
    const double index = std::round((acceptedAt - origin) * rate);
    // At 30 a second from origin 0, a frame at 0.030 s belongs to slot 1, so the next is due at
    // that slot's end, 0.050 s. One at 0.049 s is also in slot 1, but half a slot's distance moves
    // the due time to about 0.066 s.
    return std::max(acceptedAt + slot / 2, origin + (index + 0.5) * slot);
}

} // namespace ostrel
