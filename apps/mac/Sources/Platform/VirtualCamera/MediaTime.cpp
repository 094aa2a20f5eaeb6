#include "Platform/VirtualCamera/MediaTime.hpp"

#include <numeric>

namespace ostrel {

bool operator==(const MediaTime& lhs, const MediaTime& rhs)
{
    if (!lhs.isValid() || !rhs.isValid())
        return lhs.isValid() == rhs.isValid();
    // Compared in lowest terms, which cannot overflow the way cross-multiplying would.
    const std::int64_t lhsDivisor = std::gcd(lhs.value, static_cast<std::int64_t>(lhs.timescale));
    const std::int64_t rhsDivisor = std::gcd(rhs.value, static_cast<std::int64_t>(rhs.timescale));
    return lhs.value / lhsDivisor == rhs.value / rhsDivisor && lhs.timescale / lhsDivisor == rhs.timescale / rhsDivisor;
}

} // namespace ostrel
