#include "Studio/OutputSizeMath.hpp"

#include <algorithm>

namespace ostrel {

static std::int64_t even(std::int64_t value)
{
    return std::max<std::int64_t>(value, 2) & ~std::int64_t(1);
}

OutputFrame OutputSizeMath::fit(std::int64_t width, std::int64_t height, std::int64_t longEdge)
{
    width = std::max<std::int64_t>(width, 2);
    height = std::max<std::int64_t>(height, 2);
    longEdge = std::max<std::int64_t>(longEdge, 2);
    const auto longer = std::max(width, height);
    if (longer <= longEdge)
        return {even(width), even(height)};
    return {even(width * longEdge / longer), even(height * longEdge / longer)};
}

} // namespace ostrel
