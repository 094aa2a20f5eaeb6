/*
 * Works out even frame sizes and resamples BGRA pixels to a given size. For a usable source,
 * delivered and caption both take their size from programSize, so the text names the size the
 * frames get. Limiting and rounding happen in fit, and scale only hands scaleInto a fresh vector.
 */
#include "Studio/OutputSizeMath.hpp"

#include "Studio/FrameFitMath.hpp"
#include "Studio/OutputPick.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrel {

namespace {

std::int64_t atLeastTwo(std::int64_t n)
{
    return n < 2 ? 2 : n;
}

// Rounds down to even, 1247 to 1246. It would turn 1 into 0, so callers raise small values first.
std::int64_t lowBitCleared(std::int64_t n)
{
    return n & ~std::int64_t {1};
}

OutputFrame programSize(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t longEdge,
    const FramePicture& picture)
{
    const OutputFrame fitted = OutputSizeMath::fit(sourceWidth, sourceHeight, longEdge);
    if (picture.fit != FrameFit::fill || picture.aspect == FillAspect::source)
        return fitted;
    // The window is cut from the fitted picture, and the second fit evens its sides without
    // enlarging: a window of 607 × 1080 under a long edge of 1920 becomes 606 × 1080.
    const FrameWindow window = FrameFitMath::aspectWindow(fitted.width, fitted.height, picture.aspect, picture.crop);
    return OutputSizeMath::fit(window.width < 3 ? 2 : window.width, window.height < 3 ? 2 : window.height, longEdge);
}

} // namespace

std::int64_t OutputSizeMath::even(std::int64_t n)
{
    return n < 3 ? 2 : lowBitCleared(n);
}

OutputFrame OutputSizeMath::fit(std::int64_t width, std::int64_t height, std::int64_t longEdge)
{
    width = atLeastTwo(width);
    height = atLeastTwo(height);
    longEdge = atLeastTwo(longEdge);
    // The longer side becomes the long edge and the other follows in ratio: 3024 × 1964 at 1920
    // gives 1964 * 1920 / 3024 = 1246.98, so 1920 × 1246.
    const std::int64_t longest = std::max(width, height);
    if (longEdge >= longest)
        return {lowBitCleared(width), lowBitCleared(height)};
    // Sides and long edges are pixel counts, far below where the products could overflow.
    const std::int64_t w = width * longEdge / longest;
    const std::int64_t h = height * longEdge / longest;
    // A very flat picture can lose a side in the division: 4000 × 2 at 1280 gives h = 0, which is
    // raised to 2.
    return {lowBitCleared(w < 3 ? 2 : w), lowBitCleared(h < 3 ? 2 : h)};
}

OutputFrame OutputSizeMath::delivered(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t longEdge,
    const FramePicture& picture)
{
    if (sourceWidth < 2 || sourceHeight < 2)
        return fit(1920, 1080, longEdge);
    return programSize(sourceWidth, sourceHeight, longEdge, picture);
}

std::string OutputSizeMath::caption(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t longEdge,
    const FramePicture& picture)
{
    if (sourceWidth < 2 || sourceHeight < 2)
        return std::string(OutputPicks::title(OutputPicks::fromLongEdge(longEdge)));
    const OutputFrame output = programSize(sourceWidth, sourceHeight, longEdge, picture);
    // Compares long sides, not areas: 1920 of 3024 is 63.49, shown as 63.
    const double share = static_cast<double>(std::max(output.width, output.height))
        / static_cast<double>(std::max(sourceWidth, sourceHeight)) * 100.0;
    const auto percent = static_cast<long long>(std::round(share));
    return fmt::format("Output {}\u00d7{} \u00b7 {}% of the canvas", output.width, output.height, percent);
}

std::optional<std::vector<std::uint8_t>> OutputSizeMath::scale(std::span<const std::uint8_t> bgra,
    std::int64_t width, std::int64_t height, const OutputFrame& to)
{
    std::vector<std::uint8_t> result;
    if (!scaleInto(bgra, width, height, to, result))
        return std::nullopt;
    return result;
}

bool OutputSizeMath::scaleInto(std::span<const std::uint8_t> bgra, std::int64_t width, std::int64_t height,
    const OutputFrame& to, std::vector<std::uint8_t>& into)
{
    if (width < 2 || height < 2 || to.width < 2 || to.height < 2)
        return false;
    const auto sourceBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (bgra.size() < sourceBytes)
        return false;
    // The whole span is copied, so any bytes after the last row come along.
    if (to.width == width && to.height == height) {
        into.assign(bgra.begin(), bgra.end());
        return true;
    }
    // Resizing can move the storage, so `bgra` must not be a view of `into`.
    into.resize(static_cast<std::size_t>(to.width * to.height * 4));
    // Whole pixels at a time: the source column of each target column, counted in pixels.
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(to.width));
    // Each target column takes the source column at its left edge: 4 columns to 2 picks 0 and 2,
    // and 2 to 4 picks 0, 0, 1, 1. The table saves repeating the division for every row.
    for (std::int64_t x = 0; x < to.width; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(std::min(x * width / to.width, width - 1));
    const std::uint8_t* source = bgra.data();
    std::uint8_t* target = into.data();
    const auto sourceRow = static_cast<std::size_t>(width) * 4;
    const auto targetRow = static_cast<std::size_t>(to.width) * 4;
    // No source row is -1, so the first row is sampled and the copy below never reads before the
    // buffer.
    std::int64_t previous = -1;
    for (std::int64_t y = 0; y < to.height; ++y, target += targetRow) {
        const std::int64_t from = std::min(y * height / to.height, height - 1);
        if (from == previous) {
            // An enlarged picture repeats the row above.
            std::memcpy(target, target - targetRow, targetRow);
            continue;
        }
        previous = from;
        const std::uint8_t* row = source + static_cast<std::size_t>(from) * sourceRow;
        for (std::size_t x = 0; x < columns.size(); ++x) {
            // Copying through memcpy moves the four bytes together without needing the buffers to
            // be aligned for 32-bit access.
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::size_t>(columns[x]) * 4, 4);
            std::memcpy(target + x * 4, &pixel, 4);
        }
    }
    return true;
}

} // namespace ostrel
