/*
 * Turns a person mask into the alpha of a camera picture, puts a blurred or replaced background
 * behind it, and supplies what a border and a drop shadow need. apply scales the mask to the
 * picture and multiplies it into the alpha, featherPlane blurs that alpha, and the ramp in
 * gateTable then decides how much of the person shows. With the cutout on, prepare and
 * prepareBackground hand the alpha back before that ramp. Pictures are BGRA bytes in rows without
 * gaps, masks and rims one byte per pixel. Nothing is remembered between calls.
 */
#include "Composite/CutoutMath.hpp"

#include "Platform/VirtualCamera/PixelImage.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ostrel {

namespace {

using CutoutMath::Pixels;

// Guards the indexing in the picture functions: four bytes per pixel, so 640 × 480 needs 1228800.
// A longer buffer passes too, and the signs are checked before the product is cast to an unsigned
// size.
bool hasPixels(const Pixels& pixels, std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && pixels.size() >= static_cast<std::size_t>(width * height * 4);
}

double clampedOpacity(double opacity)
{
    return std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
}

// Clamps before the cast, since converting a floating value outside the byte's range is undefined.
// Halves round up: 127.5 gives 128.
std::uint8_t roundedByte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

// The bilinear sample coordinate of output index i of `outputs` over `inputs` cells.
struct Tap {
    std::int64_t low = 0;
    std::int64_t high = 0;
    float weight = 0;
};

// Lines up cell centres rather than corners. With 4 outputs over 2 inputs, index 1 gives 1.5 * 2 /
// 4 - 0.5 = 0.25: cells 0 and 1, weight 0.25. Index 0 gives -0.25 and is clamped to cell 0.
Tap tapOf(std::int64_t i, std::int64_t outputs, std::int64_t inputs)
{
    float s = (static_cast<float>(i) + 0.5F) * static_cast<float>(inputs) / static_cast<float>(outputs) - 0.5F;
    s = std::clamp(s, 0.0F, static_cast<float>(inputs - 1));
    const auto low = static_cast<std::int64_t>(s);
    return {low, std::min(low + 1, inputs - 1), s - static_cast<float>(low)};
}

std::vector<Tap> tapsOf(std::int64_t outputs, std::int64_t inputs)
{
    std::vector<Tap> taps(static_cast<std::size_t>(outputs));
    for (std::int64_t i = 0; i < outputs; ++i)
        taps[static_cast<std::size_t>(i)] = tapOf(i, outputs, inputs);
    return taps;
}

// The mean over the (2r + 1)² window around each cell, the window shrinking at the borders.
std::vector<double> boxMean(const std::vector<double>& values, std::int64_t width, std::int64_t height, std::int64_t r)
{
    // A summed-area table with an extra row and column of zeros, so windows at the top and left
    // border need no special case and the cost does not grow with r.
    const std::int64_t stride = width + 1;
    std::vector<double> table(static_cast<std::size_t>(stride * (height + 1)), 0.0);
    for (std::int64_t y = 0; y < height; ++y) {
        double row = 0;
        for (std::int64_t x = 0; x < width; ++x) {
            row += values[static_cast<std::size_t>(y * width + x)];
            table[static_cast<std::size_t>((y + 1) * stride + x + 1)] = table[static_cast<std::size_t>(y * stride + x + 1)] + row;
        }
    }
    std::vector<double> means(values.size());
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t y0 = std::max<std::int64_t>(0, y - r);
        const std::int64_t y1 = std::min(height - 1, y + r) + 1;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t x0 = std::max<std::int64_t>(0, x - r);
            // Ends are exclusive. With width 5 and r 1, x = 0 takes columns 0 and 1, so a corner
            // cell averages 4 values instead of 9.
            const std::int64_t x1 = std::min(width - 1, x + r) + 1;
            // The strip above and the strip to the left are taken away; their shared corner went
            // twice, so it is added back once.
            const double sum = table[static_cast<std::size_t>(y1 * stride + x1)] - table[static_cast<std::size_t>(y0 * stride + x1)]
                - table[static_cast<std::size_t>(y1 * stride + x0)] + table[static_cast<std::size_t>(y0 * stride + x0)];
            means[static_cast<std::size_t>(y * width + x)] = sum / static_cast<double>((x1 - x0) * (y1 - y0));
        }
    }
    return means;
}

struct Coefficients {
    std::vector<float> a;
    std::vector<float> b;
};

// The guided filter: fits the matte as a * guide + b in each 3 × 3 window by least squares, so the
// matte follows the picture's brightness edges. guide and matte must both hold width * height
// values.
Coefficients guidedCoefficients(const std::vector<double>& guide, const std::vector<double>& matte, std::int64_t width,
    std::int64_t height)
{
    constexpr double epsilon = 0.0001;
    std::vector<double> guideSquared(guide.size());
    std::vector<double> guideMatte(guide.size());
    for (std::size_t i = 0; i < guide.size(); ++i) {
        guideSquared[i] = guide[i] * guide[i];
        guideMatte[i] = guide[i] * matte[i];
    }
    const auto meanI = boxMean(guide, width, height, 1);
    const auto meanP = boxMean(matte, width, height, 1);
    const auto meanII = boxMean(guideSquared, width, height, 1);
    const auto meanIP = boxMean(guideMatte, width, height, 1);
    std::vector<double> a(guide.size());
    std::vector<double> b(guide.size());
    for (std::size_t i = 0; i < guide.size(); ++i) {
        // Covariance over variance. In a flat window both are 0, epsilon keeps the division
        // defined, a is 0 and b is the plain mean of the matte. At a variance of 0.0001 epsilon
        // halves the slope, so faint noise counts for less.
        a[i] = (meanIP[i] - meanI[i] * meanP[i]) / (meanII[i] - meanI[i] * meanI[i] + epsilon);
        b[i] = meanP[i] - a[i] * meanI[i];
    }
    const auto meanA = boxMean(a, width, height, 1);
    const auto meanB = boxMean(b, width, height, 1);
    return {std::vector<float>(meanA.begin(), meanA.end()), std::vector<float>(meanB.begin(), meanB.end())};
}

// One box pass of n = 2r + 1 samples along lines of `count` samples `step` apart, indices clamped.
void boxLine(const std::uint8_t* source, std::uint8_t* target, std::int64_t count, std::int64_t step, std::int64_t r)
{
    // source and target must be different buffers: the sample leaving the window is read after its
    // place in target was written.
    const std::int64_t n = 2 * r + 1;
    const auto at = [&](std::int64_t i) { return static_cast<std::int64_t>(source[std::clamp<std::int64_t>(i, 0, count - 1) * step]); };
    std::int64_t sum = 0;
    for (std::int64_t i = -r; i <= r; ++i)
        sum += at(i);
    for (std::int64_t i = 0; i < count; ++i) {
        // Samples 0, 255, 255 with r 1 start at 0 + 0 + 255 = 255, giving 85; the window then
        // gains 255 and drops 0, giving 170. The division truncates.
        target[i * step] = static_cast<std::uint8_t>(sum / n);
        sum += at(i + r + 1) - at(i - r);
    }
}

// A box pass over every channel of a BGRA picture, rows or columns, edges extended.
void boxBGRA(Pixels& pixels, std::int64_t width, std::int64_t height, std::int64_t r, bool rows)
{
    Pixels out(pixels.size());
    const std::int64_t lines = rows ? height : width;
    const std::int64_t count = rows ? width : height;
    const std::int64_t step = rows ? 4 : width * 4;
    for (std::int64_t line = 0; line < lines; ++line) {
        const std::int64_t start = rows ? line * width * 4 : line * 4;
        for (std::int64_t channel = 0; channel < 4; ++channel)
            boxLine(pixels.data() + start + channel, out.data() + start + channel, count, step, r);
    }
    pixels.swap(out);
}

bool coveredByShape(std::int64_t dx, std::int64_t dy, std::int64_t width, std::int64_t height, BubbleShape shape,
    double radius)
{
    return dx >= 0 && dy >= 0 && dx < width && dy < height && BubbleShape::covers(dx, dy, width, height, shape, radius);
}

} // namespace

// The ramp from hidden to shown. With edge 0.35 and threshold 0.45 it runs from 0.275 to 0.625, so
// alpha 128, about 0.502, gives about 0.648.
double CutoutMath::shapeUnit(std::uint8_t alpha, const CutoutLook& look)
{
    const double half = std::isfinite(look.edge) ? std::max(look.edge, 0.02) * 0.5 : 0.175;
    const double threshold = std::isfinite(look.threshold) ? look.threshold : 0.45;
    const double lower = std::clamp(threshold - half, 0.0, 1.0);
    // Keeps the ramp at least 0.001 wide, so the last division below cannot be by zero.
    const double upper = std::max(threshold + half, lower + 0.001);
    const double v = alpha / 255.0;
    if (v <= lower)
        return 0;
    // A ramp that would end past 1 is shortened to end at 1, so full alpha still shows fully:
    // threshold 0.9 with edge 0.4 runs from 0.7 to 1. When lower is 1, the test above has already
    // returned.
    if (upper > 1)
        return v >= 1 ? 1 : (v - lower) / (1 - lower);
    return v >= upper ? 1 : (v - lower) / (upper - lower);
}

// Leaves featherOpacity out, so the rim, tested against 128, stays in place when the person is
// drawn faintly.
std::uint8_t CutoutMath::shapedAlpha(std::uint8_t alpha, const CutoutLook& look)
{
    return roundedByte(255 * shapeUnit(alpha, look));
}

// With the default look alpha 128 gives 165; at featherOpacity 0.5 it gives 83.
std::uint8_t CutoutMath::gate(std::uint8_t alpha, const CutoutLook& look)
{
    return roundedByte(255 * clampedOpacity(look.featherOpacity) * shapeUnit(alpha, look));
}

std::array<std::uint8_t, 256> CutoutMath::gateTable(const CutoutLook& look)
{
    std::array<std::uint8_t, 256> table {};
    for (int a = 0; a < 256; ++a)
        table[static_cast<std::size_t>(a)] = gate(static_cast<std::uint8_t>(a), look);
    return table;
}

void CutoutMath::apply(const CutoutMask& mask, Pixels& pixels, std::int64_t width, std::int64_t height)
{
    if (!hasPixels(pixels, width, height) || mask.kind == CutoutMask::Kind::plane)
        return;
    const auto count = static_cast<std::size_t>(width * height);
    const bool usable = mask.kind == CutoutMask::Kind::person && mask.width > 0 && mask.height > 0
        && mask.bytes.size() >= static_cast<std::size_t>(mask.width * mask.height);
    // Reached for an absent person and also for a person mask with no size or too few bytes: the
    // whole camera is hidden rather than shown uncut.
    if (!usable) {
        for (std::size_t i = 0; i < count; ++i)
            pixels[i * 4 + 3] = 0;
        return;
    }
    // A mask smaller on either axis is refined with the picture's own edges; one at least as large
    // is only resampled.
    const Pixels upsampled = mask.width < width || mask.height < height
        ? guidedUpsample(mask.bytes, mask.width, mask.height, pixels, width, height)
        : resample(mask.bytes, mask.width, mask.height, width, height);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i * 4 + 3] = static_cast<std::uint8_t>(upsampled[i] * pixels[i * 4 + 3] / 255);
}

// A mask without a size or with too few bytes gives all zeros, which reads as nobody there, not an
// empty result.
CutoutMath::Pixels CutoutMath::resample(const Pixels& mask, std::int64_t maskWidth, std::int64_t maskHeight,
    std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    Pixels out(static_cast<std::size_t>(width * height), 0);
    if (maskWidth <= 0 || maskHeight <= 0 || mask.size() < static_cast<std::size_t>(maskWidth * maskHeight))
        return out;
    const auto columns = tapsOf(width, maskWidth);
    const auto rows = tapsOf(height, maskHeight);
    for (std::int64_t i = 0; i < height; ++i) {
        const Tap& r = rows[static_cast<std::size_t>(i)];
        const std::uint8_t* top = mask.data() + r.low * maskWidth;
        const std::uint8_t* bottom = mask.data() + r.high * maskWidth;
        for (std::int64_t j = 0; j < width; ++j) {
            const Tap& c = columns[static_cast<std::size_t>(j)];
            const float upper = (1 - c.weight) * top[c.low] + c.weight * top[c.high];
            const float lower = (1 - c.weight) * bottom[c.low] + c.weight * bottom[c.high];
            out[static_cast<std::size_t>(i * width + j)] = roundedByte((1 - r.weight) * upper + r.weight * lower);
        }
    }
    return out;
}

// Fits the mask to brightness at the mask's own size, then enlarges the fit instead of the mask
// and applies it to the full-size brightness. Edges thus follow the picture rather than the coarse
// cells.
CutoutMath::Pixels CutoutMath::guidedUpsample(const Pixels& mask, std::int64_t maskWidth, std::int64_t maskHeight,
    const Pixels& guide, std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    Pixels out(static_cast<std::size_t>(width * height), 0);
    if (maskWidth <= 0 || maskHeight <= 0 || mask.size() < static_cast<std::size_t>(maskWidth * maskHeight)
        || !hasPixels(guide, width, height))
        return out;
    const auto count = static_cast<std::size_t>(width * height);
    std::vector<float> luma(count);
    for (std::size_t i = 0; i < count; ++i)
        luma[i] = (0.114F * guide[i * 4] + 0.587F * guide[i * 4 + 1] + 0.299F * guide[i * 4 + 2]) / 255.0F;

    const auto cells = static_cast<std::size_t>(maskWidth * maskHeight);
    std::vector<double> smallGuide(cells, 0.0);
    std::vector<double> matte(cells);
    // The pixels under one cell: 10 over 4 cells gives 0 to 2, 2 to 5, 5 to 7 and 7 to 10, ends
    // exclusive. Where the mask has more cells than the picture has pixels, start + 1 keeps a cell
    // from being empty.
    const auto span = [](std::int64_t index, std::int64_t full, std::int64_t parts) {
        const std::int64_t start = full * index / parts;
        const std::int64_t end = std::min(std::max(full * (index + 1) / parts, start + 1), full);
        return std::pair {start, end};
    };
    for (std::int64_t i = 0; i < maskHeight; ++i) {
        const auto [y0, y1] = span(i, height, maskHeight);
        for (std::int64_t j = 0; j < maskWidth; ++j) {
            const auto [x0, x1] = span(j, width, maskWidth);
            double sum = 0;
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x)
                    sum += luma[static_cast<std::size_t>(y * width + x)];
            const std::int64_t area = (y1 - y0) * (x1 - x0);
            const auto cell = static_cast<std::size_t>(i * maskWidth + j);
            smallGuide[cell] = area > 0 ? sum / static_cast<double>(area) : 0.0;
            matte[cell] = mask[cell] / 255.0;
        }
    }
    const Coefficients coefficients = guidedCoefficients(smallGuide, matte, maskWidth, maskHeight);
    const auto columns = tapsOf(width, maskWidth);
    const auto rows = tapsOf(height, maskHeight);
    // The same blend as in resample, but not rounded: a and b may be negative or above 1.
    const auto sample = [&](const std::vector<float>& grid, const Tap& r, const Tap& c) {
        const float* top = grid.data() + r.low * maskWidth;
        const float* bottom = grid.data() + r.high * maskWidth;
        const float upper = (1 - c.weight) * top[c.low] + c.weight * top[c.high];
        const float lower = (1 - c.weight) * bottom[c.low] + c.weight * bottom[c.high];
        return (1 - r.weight) * upper + r.weight * lower;
    };
    for (std::int64_t y = 0; y < height; ++y) {
        const Tap& r = rows[static_cast<std::size_t>(y)];
        for (std::int64_t x = 0; x < width; ++x) {
            const Tap& c = columns[static_cast<std::size_t>(x)];
            const auto index = static_cast<std::size_t>(y * width + x);
            const float q = sample(coefficients.a, r, c) * luma[index] + sample(coefficients.b, r, c);
            out[index] = q < 0 ? 0 : roundedByte(std::min(q, 1.0F) * 255.0F);
        }
    }
    return out;
}

// A box blur split into rows, then columns. A radius below 1 still blurs by 1, so a caller wanting
// none must not call it.
void CutoutMath::feather(Pixels& plane, std::int64_t width, std::int64_t height, std::int64_t radius)
{
    if (width <= 0 || height <= 0 || plane.size() < static_cast<std::size_t>(width * height))
        return;
    const std::int64_t r = std::max<std::int64_t>(radius, 1);
    Pixels across(plane.size());
    for (std::int64_t y = 0; y < height; ++y)
        boxLine(plane.data() + y * width, across.data() + y * width, width, 1, r);
    for (std::int64_t x = 0; x < width; ++x)
        boxLine(across.data() + x, plane.data() + x, height, width, r);
}

void CutoutMath::featherPlane(Pixels& pixels, std::int64_t width, std::int64_t height, double radius)
{
    if (!std::isfinite(radius) || !hasPixels(pixels, width, height))
        return;
    const auto r = static_cast<std::int64_t>(std::round(radius));
    if (r <= 0)
        return;
    const auto count = static_cast<std::size_t>(width * height);
    Pixels plane(count);
    for (std::size_t i = 0; i < count; ++i)
        plane[i] = pixels[i * 4 + 3];
    feather(plane, width, height, std::min<std::int64_t>(r, 64));
    for (std::size_t i = 0; i < count; ++i)
        pixels[i * 4 + 3] = plane[i];
}

CutoutMath::Pixels CutoutMath::blurred(const Pixels& pixels, std::int64_t width, std::int64_t height, double strength)
{
    if (!hasPixels(pixels, width, height))
        return pixels;
    const double s = !std::isfinite(strength) ? 0.5 : std::min(strength, 1.0);
    if (s <= 0)
        return pixels;
    // Blurs at a quarter of the size, which is much cheaper; at least one pixel remains on each
    // axis.
    const std::int64_t smallWidth = std::max<std::int64_t>(width, 4) / 4;
    const std::int64_t smallHeight = std::max<std::int64_t>(height, 4) / 4;
    // At full strength the radius is 5 % of the height, and 0.25 converts it to the small picture:
    // 1080 at strength 0.5 gives 6.75, so 7.
    const auto m = std::max<std::int64_t>(static_cast<std::int64_t>(std::round(height * 0.05 * s * 0.25)), 1);
    Pixels small(static_cast<std::size_t>(smallWidth * smallHeight * 4));
    if (!PixelImage::scaleBGRA(pixels.data(), static_cast<int>(width), static_cast<int>(height),
            static_cast<std::size_t>(width) * 4, small.data(), static_cast<int>(smallWidth),
            static_cast<int>(smallHeight), static_cast<std::size_t>(smallWidth) * 4))
        return pixels;
    for (int pass = 0; pass < 2; ++pass) {
        boxBGRA(small, smallWidth, smallHeight, m, /*rows=*/true);
        boxBGRA(small, smallWidth, smallHeight, m, /*rows=*/false);
    }
    Pixels out(static_cast<std::size_t>(width * height * 4));
    if (!PixelImage::scaleBGRA(small.data(), static_cast<int>(smallWidth), static_cast<int>(smallHeight),
            static_cast<std::size_t>(smallWidth) * 4, out.data(), static_cast<int>(width), static_cast<int>(height),
            static_cast<std::size_t>(width) * 4))
        return pixels;
    for (std::size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    return out;
}

CutoutMath::Pixels CutoutMath::prepare(Pixels pixels, std::int64_t width, std::int64_t height, const CutoutLook& look,
    const CutoutMask& mask)
{
    if (!look.cutout)
        return pixels;
    apply(mask, pixels, width, height);
    featherPlane(pixels, width, height, look.feather);
    return pixels;
}

// The cutout flag decides first: with it on, the result is the picture with masked, feathered
// alpha. With it off, remove puts that alpha through the ramp, and a blur or replacement gives an
// opaque picture.
CutoutMath::Pixels CutoutMath::prepareBackground(const Pixels& pixels, std::int64_t width, std::int64_t height,
    const CutoutLook& look, const CutoutMask& mask, const Pixels* replacement)
{
    const CameraBackground::Kind background = look.background.kind();
    if (look.cutout && background != CameraBackground::Kind::remove)
        return prepare(pixels, width, height, look, mask);
    if (!look.cutout && background == CameraBackground::Kind::off)
        return pixels;
    // Without a mask there is no person to set apart, so the camera picture is returned whole.
    if (!hasPixels(pixels, width, height) || (mask.kind == CutoutMask::Kind::plane && !look.cutout))
        return pixels;
    Pixels person = pixels;
    apply(mask, person, width, height);
    featherPlane(person, width, height, look.feather);
    if (look.cutout)
        return person;
    const auto count = static_cast<std::size_t>(width * height);
    const auto gates = gateTable(look);
    if (background == CameraBackground::Kind::remove) {
        for (std::size_t i = 0; i < count; ++i)
            person[i * 4 + 3] = gates[person[i * 4 + 3]];
        return person;
    }
    Pixels behind;
    // A replacement is used only if it has exactly this picture's size; a missing or wrong one
    // becomes a blur of strength 0.5.
    if (background == CameraBackground::Kind::blur)
        behind = blurred(pixels, width, height, look.background.strength());
    else if (replacement && replacement->size() == count * 4)
        behind = *replacement;
    else
        behind = blurred(pixels, width, height, 0.5);
    Pixels out(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        // Colours come from the untouched picture, alpha from the masked copy. With a = 128, 200
        // over 50 gives (200 * 128 + 50 * 127) / 255 = 125.
        const unsigned a = gates[person[i * 4 + 3]];
        for (std::size_t c = 0; c < 3; ++c)
            out[i * 4 + c] = static_cast<std::uint8_t>((pixels[i * 4 + c] * a + behind[i * 4 + c] * (255 - a)) / 255);
        out[i * 4 + 3] = 255;
    }
    return out;
}

// Outside the picture counts as solid, so a person cut off by the frame gets no rim along it.
std::uint8_t CutoutMath::alpha(const Pixels& pixels, std::int64_t width, std::int64_t height, std::int64_t x,
    std::int64_t y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 255;
    const auto index = static_cast<std::size_t>((y * width + x) * 4 + 3);
    return index < pixels.size() ? pixels[index] : 255;
}

// The rim test over a shaped alpha: at least 128 with a left, right, upper or lower neighbour
// below; negative neighbours are skipped, those past the right or bottom count as 255.
template <typename Shaped>
static bool rimAt(const Pixels& pixels, std::int64_t width, std::int64_t height, std::int64_t x, std::int64_t y,
    Shaped shaped)
{
    if (shaped(CutoutMath::alpha(pixels, width, height, x, y)) < 128)
        return false;
    const std::int64_t neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : neighbours) {
        if (n[0] < 0 || n[1] < 0)
            continue;
        if (shaped(CutoutMath::alpha(pixels, width, height, n[0], n[1])) < 128)
            return true;
    }
    return false;
}

// In a row shaped to 0, 200, 255 between like rows, 200 is rim and keeps its value, while 255 is
// not, since its neighbours are all at least 128.
CutoutMath::Pixels CutoutMath::rimAlphas(const Pixels& pixels, std::int64_t width, std::int64_t height,
    const CutoutLook& look)
{
    std::array<std::uint8_t, 256> table {};
    for (int a = 0; a < 256; ++a)
        table[static_cast<std::size_t>(a)] = shapedAlpha(static_cast<std::uint8_t>(a), look);
    const auto shaped = [&table](std::uint8_t a) { return table[a]; };
    Pixels rim(static_cast<std::size_t>(std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0)), 0);
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            // A rim pixel's shaped alpha is at least 128, so 0 never stands for one.
            if (rimAt(pixels, width, height, x, y, shaped))
                rim[static_cast<std::size_t>(y * width + x)] = shaped(alpha(pixels, width, height, x, y));
        }
    }
    return rim;
}

// Takes the strongest rim alpha in a block of pixels, ends exclusive, so a one-pixel rim anywhere
// in the block is found. rim must hold width * height bytes; a block outside the picture finds
// nothing.
CutoutMath::Footprint CutoutMath::footprintBorder(const Pixels& rim, std::int64_t width, std::int64_t height,
    std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    const std::int64_t left = std::clamp<std::int64_t>(x0, 0, width);
    const std::int64_t right = std::clamp<std::int64_t>(x1, 0, width);
    const std::int64_t top = std::clamp<std::int64_t>(y0, 0, height);
    const std::int64_t bottom = std::clamp<std::int64_t>(y1, 0, height);
    Footprint found;
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x) {
            const std::uint8_t a = rim[static_cast<std::size_t>(y * width + x)];
            if (a == 0)
                continue;
            found.edge = true;
            found.alpha = std::max<int>(found.alpha, a);
        }
    }
    return found;
}

// A band of 3 pixels: at width 10, x 0 to 2 and 7 to 9. A rectangle with a side of 6 or less is
// all border.
bool CutoutMath::rectangleBorder(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && (x < 3 || y < 3 || x + 3 >= width || y + 3 >= height);
}

// Below 1 or not finite counts as unset: 1 pixel for a cutout, 3 otherwise. 2.5 rounds to 3, and
// 32 is the most.
std::int64_t CutoutMath::outlinePixels(double width, bool cutout)
{
    if (!std::isfinite(width) || width < 1)
        return cutout ? 1 : 3;
    return std::min<std::int64_t>(static_cast<std::int64_t>(std::round(width)), 32);
}

// #FF8000 gives 255, 128, 0; a text that does not have six characters after the optional # gives
// white.
std::array<std::uint8_t, 3> CutoutMath::outlineRGB(std::string_view text)
{
    const std::string colour = trimmed(text);
    std::string_view digits = colour;
    if (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    const std::array<std::uint8_t, 3> white {255, 255, 255};
    if (digits.size() != 6)
        return white;
    // The platform's hexadecimal scanner takes one leading "+", which then counts among the six.
    std::string_view number = digits;
    if (number.front() == '+')
        number.remove_prefix(1);
    std::uint32_t value = 0;
    // from_chars stops at the first character that is no digit, so the end is checked too: 12G456
    // would otherwise pass as 0x12.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, 16);
    if (error != std::errc() || end != number.data() + number.size())
        return white;
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value)};
}

// Darkens the part of the slot's shape, moved 6 pixels right and down, that the shape itself does
// not cover. It halves the colours already in the canvas, so the backdrop must be there first, and
// running it twice darkens twice.
void CutoutMath::paintShadow(Pixels& canvas, std::int64_t canvasWidth, std::int64_t slotX, std::int64_t slotY,
    std::int64_t slotWidth, std::int64_t slotHeight, BubbleShape shape, double radius)
{
    constexpr std::int64_t offset = 6;
    if (slotWidth <= 0 || slotHeight <= 0 || canvasWidth <= 0)
        return;
    const auto rows = static_cast<std::int64_t>(canvas.size()) / (canvasWidth * 4);
    const std::int64_t top = std::max<std::int64_t>(slotY, 0);
    const std::int64_t bottom = std::min(slotY + slotHeight + offset, rows);
    const std::int64_t left = std::max<std::int64_t>(slotX, 0);
    // Only the far ends grow by the offset, as the shadow falls right and down: a slot at 50, 100
    // wide, covers columns 50 to 155.
    const std::int64_t right = std::min(slotX + slotWidth + offset, canvasWidth);
    for (std::int64_t row = top; row < bottom; ++row) {
        for (std::int64_t column = left; column < right; ++column) {
            const std::int64_t dx = column - slotX;
            const std::int64_t dy = row - slotY;
            if (coveredByShape(dx, dy, slotWidth, slotHeight, shape, radius))
                continue;
            if (!coveredByShape(dx - offset, dy - offset, slotWidth, slotHeight, shape, radius))
                continue;
            std::uint8_t* pixel = canvas.data() + (row * canvasWidth + column) * 4;
            pixel[0] >>= 1;
            pixel[1] >>= 1;
            pixel[2] >>= 1;
        }
    }
}

} // namespace ostrel
