// Sums of take and program times (unsigned 64-bit milliseconds) that stop at the largest value
// instead of wrapping: only a damaged side file gets near it, and a wrapped end would come before
// its start. Pure.
#pragma once

#include <cstdint>
#include <limits>

namespace ostrel {

[[nodiscard]] constexpr std::uint64_t saturatingAdd(std::uint64_t lhs, std::uint64_t rhs)
{
    return rhs > std::numeric_limits<std::uint64_t>::max() - lhs ? std::numeric_limits<std::uint64_t>::max() : lhs + rhs;
}

} // namespace ostrel
