/*
 * Computes the look's defaults, its limits, its JSON form and the geometry it leads to. Values
 * read from JSON go through number or BubbleShapeStore::flag, fall back field by field, and leave
 * reading through clamp. pictureWindow and cutoutCanvasSize limit their raw arguments themselves,
 * so they accept numbers that never passed clamp. The functions share no state and need no order
 * of calls; rawValue supplies the keys that reading looks up.
 */
#include "Studio/BubbleShapeLook.hpp"

#include "Studio/BubbleShapeStore.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ostrel {

using BubbleShapeLook::Field;
using BubbleShapeLook::Paint;

namespace {

// Halves away from zero, as a 64-bit pixel count.
std::int64_t round64(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

// Finiteness is tested first because std::clamp hands a NaN straight back. An infinity also
// becomes the fallback, not the nearer limit.
double held(double value, double fallback, double low, double high)
{
    return std::clamp(std::isfinite(value) ? value : fallback, low, high);
}

} // namespace

std::string_view BubbleShapeLook::rawValue(Field field)
{
    switch (field) {
    case Field::crop: return "crop";
    case Field::scale: return "scale";
    case Field::panX: return "pan_x";
    case Field::panY: return "pan_y";
    case Field::radius: return "radius";
    case Field::feather: return "feather";
    case Field::featherOpacity: return "feather_opacity";
    case Field::edge: return "edge";
    case Field::threshold: return "threshold";
    case Field::shadow: return "shadow";
    }
    // Reached only by a value outside the enumerators. The switch has no default case, so the
    // compiler can warn when a new field lacks a key.
    return "crop";
}

// Only the corner radius depends on the shape; the other fields keep Paint's own initial values.
Paint BubbleShapeLook::standard(BubbleShape shape)
{
    Paint paint;
    switch (shape) {
    case BubbleShape::square:
    case BubbleShape::cutout:
        paint.radius = 0;
        break;
    case BubbleShape::circle:
        paint.radius = 0.5;
        break;
    case BubbleShape::widescreen:
    case BubbleShape::roundedSquare:
    case BubbleShape::portrait:
        paint.radius = 0.22;
        break;
    }
    return paint;
}

Paint BubbleShapeLook::clamp(const Paint& paint)
{
    // The values are matched to Paint's members by position. Nine neighbouring doubles would
    // compile in any order, so a field added or moved in Paint must be added or moved here too.
    return {held(paint.crop, 1, 0.5, 2.5), held(paint.scale, 1, 0.5, 3), held(paint.panX, 0, -1, 1),
        held(paint.panY, 0, -1, 1), held(paint.radius, 0.22, 0, 0.5), held(paint.feather, 0, 0, 64),
        held(paint.featherOpacity, 1, 0, 1), held(paint.edge, 0.35, 0, 1), held(paint.threshold, 0.45, 0, 1),
        paint.shadow};
}

bool BubbleShapeLook::showsCrop(BubbleShape shape)
{
    return shape == BubbleShape::square || shape == BubbleShape::roundedSquare || shape == BubbleShape::circle;
}

bool BubbleShapeLook::showsPan(BubbleShape shape)
{
    return shape == BubbleShape::square || shape == BubbleShape::circle;
}

bool BubbleShapeLook::showsCorners(BubbleShape shape)
{
    return shape == BubbleShape::roundedSquare;
}

bool BubbleShapeLook::showsCutout(BubbleShape shape)
{
    return shape == BubbleShape::cutout;
}

// The tolerance lets tiny rounding remainders count as no zoom: a crop of 1.0005 is still neutral,
// 1.01 is not.
bool BubbleShapeLook::zooms(const Paint& paint, bool includeScale)
{
    return std::abs(paint.crop - 1) >= 0.001 || (includeScale && std::abs(paint.scale - 1) >= 0.001)
        || std::abs(paint.panX) >= 0.001 || std::abs(paint.panY) >= 0.001;
}

// Works in three steps: fit the slot's aspect into the source, divide by the zoom, then place the
// result. A 1920x1080 source in a square slot first gives 1080x1080 at x 420; crop 2 makes it
// 540x540 at (690, 270), and panX 1 moves x to 1380, flush with the right edge.
FrameWindow BubbleShapeLook::pictureWindow(std::int64_t sourceWidth, std::int64_t sourceHeight,
    std::int64_t slotWidth, std::int64_t slotHeight, double crop, double scale, double panX, double panY)
{
    // Sides of zero or less count as 1, which keeps the divisions below defined and leaves a
    // window of at least one pixel.
    const std::int64_t Sw = std::max(sourceWidth, std::int64_t {1});
    const std::int64_t Sh = std::max(sourceHeight, std::int64_t {1});
    const double W = static_cast<double>(Sw);
    const double H = static_cast<double>(Sh);
    const double a = static_cast<double>(std::max(slotWidth, std::int64_t {1}))
        / static_cast<double>(std::max(slotHeight, std::int64_t {1}));

    std::int64_t aw = Sw;
    std::int64_t ah = Sh;
    std::int64_t ax = 0;
    std::int64_t ay = 0;
    // A slot narrower than the source keeps the full height and trims the sides; otherwise the
    // full width stays and top and bottom are trimmed.
    if (a < W / H) {
        aw = std::clamp(round64(a * H), std::int64_t {1}, Sw);
        ax = (Sw - aw) / 2;
    } else {
        ah = std::clamp(round64(W / std::max(a, 0.000001)), std::int64_t {1}, Sh);
        ay = (Sh - ah) / 2;
    }

    const double c = std::isfinite(crop) ? std::clamp(crop, 0.5, 2.5) : 1.0;
    const double z = std::isfinite(scale) ? c * std::clamp(scale, 0.5, 3.0) : c;
    double fw = static_cast<double>(aw) / z;
    double fh = static_cast<double>(ah) / z;
    // A zoom below 1 would ask for more than the source has. Shrinking both sides by one factor
    // keeps the aspect: at zoom 0.5 the square example asks for 2160x2160, s is 0.5 and the window
    // is 1080x1080 again.
    const double s = std::min(W / fw, H / fh);
    if (s < 1) {
        fw *= s;
        fh *= s;
    }
    const std::int64_t width = std::clamp(round64(fw), std::int64_t {1}, Sw);
    const std::int64_t height = std::clamp(round64(fh), std::int64_t {1}, Sh);

    const double px = std::isfinite(panX) ? std::clamp(panX, -1.0, 1.0) : 0.0;
    const double py = std::isfinite(panY) ? std::clamp(panY, -1.0, 1.0) : 0.0;
    // Pan is scaled by the room left in the whole source, not in the fitted window, so it also
    // reaches the parts the fit trimmed. Width is already limited to Sw, which keeps the upper
    // bound here from falling below 0.
    const std::int64_t x = std::clamp(round64(static_cast<double>(ax) + static_cast<double>(aw - width) * 0.5
                                          + px * static_cast<double>(Sw - width) * 0.5),
        std::int64_t {0}, Sw - width);
    const std::int64_t y = std::clamp(round64(static_cast<double>(ay) + static_cast<double>(ah - height) * 0.5
                                          + py * static_cast<double>(Sh - height) * 0.5),
        std::int64_t {0}, Sh - height);
    return {x, y, width, height};
}

// For a 1920x1080 frame the height limit is 0.5625 of the width: size 0.34 at scale 1 gives 0.34,
// while size 0.6 at scale 3 asks for 1.8 and gets 0.5625.
double BubbleShapeLook::cutoutCanvasSize(double size, double scale, std::int64_t frameWidth, std::int64_t frameHeight)
{
    const double s = std::isfinite(size) ? std::clamp(size, 0.12, 0.6) : 0.34;
    const double k = std::isfinite(scale) ? std::clamp(scale, 0.5, 3.0) : 1.0;
    const double fw = frameWidth == 0 ? 16.0 : static_cast<double>(frameWidth);
    const double fh = frameHeight == 0 ? 9.0 : static_cast<double>(frameHeight);
    return std::clamp(std::min({fh / fw, 1.0, s * k}), 0.02, 1.0);
}

std::optional<double> BubbleShapeLook::number(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>() ? 1.0 : 0.0;
    if (value->is_number())
        return value->get<double>();
    return std::nullopt;
}

// Fields are read independently, so one bad entry does not cost the others: a text crop takes the
// fallback, a crop of 9 becomes 2.5. The closing clamp covers values from the fallback as well.
Paint BubbleShapeLook::reading(const nlohmann::json& dictionary, const Paint& fallback)
{
    const auto field = [&](Field name, double fallbackValue) {
        return number(member(dictionary, rawValue(name))).value_or(fallbackValue);
    };
    Paint paint;
    paint.crop = field(Field::crop, fallback.crop);
    paint.scale = field(Field::scale, fallback.scale);
    paint.panX = field(Field::panX, fallback.panX);
    paint.panY = field(Field::panY, fallback.panY);
    paint.radius = field(Field::radius, fallback.radius);
    paint.feather = field(Field::feather, fallback.feather);
    paint.featherOpacity = field(Field::featherOpacity, fallback.featherOpacity);
    paint.edge = field(Field::edge, fallback.edge);
    paint.threshold = field(Field::threshold, fallback.threshold);
    paint.shadow = BubbleShapeStore::flag(member(dictionary, rawValue(Field::shadow))).value_or(fallback.shadow);
    return clamp(paint);
}

} // namespace ostrel
