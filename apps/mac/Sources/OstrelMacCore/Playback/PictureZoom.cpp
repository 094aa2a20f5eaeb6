/*
 * Finds the click zoom in force at a time and turns it into a punch, the scale and shift that make
 * a crop fill the picture. active() picks the strongest zoom, crop() makes an even-sized rectangle
 * around its click, and punch() expresses that rectangle as fractions of the picture. placed() and
 * affine() then apply the punch to a point or to a plane in view coordinates.
 */
#include "Playback/PictureZoom.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

bool PicturePunch::showsFullFrame() const
{
    constexpr double tolerance = 1e-6;
    return std::fabs(scaleX - 1) <= tolerance && std::fabs(scaleY - 1) <= tolerance && std::fabs(shiftX) <= tolerance
        && std::fabs(shiftY) <= tolerance;
}

// Each curve keeps 0 at 0 and 1 at 1, so ramps join their ends without a jump. Any other name gets
// the smooth curve, where 0.25 becomes 0.15625.
double PictureZoom::eased(std::string_view easing, double x)
{
    if (easing == "linear")
        return x;
    if (easing == "ease-in")
        return x * x;
    if (easing == "ease-out")
        return 1 - (1 - x) * (1 - x);
    return x * x * (3 - 2 * x);
}

static double clampedMagnitude(double magnitude)
{
    // Written as a negated test so that a magnitude that is not a number also becomes 0.
    if (!(magnitude > 0))
        return 0;
    return std::min(magnitude, 1.0);
}

std::optional<PictureZoom::Aim> PictureZoom::active(const std::vector<ClickEvent>& events, std::uint64_t timeMs)
{
    std::optional<Aim> best;
    for (const auto& event : events) {
        if (!event.zoom)
            continue;
        const double magnitude = clampedMagnitude(event.zoom->magnitude);
        double amount = 0;
        if (event.zoom->durationMs == 0) {
            if (timeMs != event.timeMs)
                continue;
            amount = magnitude;
        } else {
            const double half = static_cast<double>(event.zoom->durationMs) / 2;
            // The times are unsigned, so the smaller is taken from the larger to avoid wrapping.
            const auto gap = timeMs > event.timeMs ? timeMs - event.timeMs : event.timeMs - timeMs;
            const double distance = static_cast<double>(gap);
            if (half <= distance)
                continue;
            // Strength peaks at the click and falls to nothing half the duration away: for 400 ms,
            // a time 100 ms off eases 0.5.
            amount = magnitude * eased(event.zoom->easing, 1 - distance / half);
        }
        if (amount <= 0.001)
            continue;
        if (!best || amount > best->amount)
            best = Aim{static_cast<double>(event.x), static_cast<double>(event.y), amount};
    }
    return best;
}

int PictureZoom::evenSpan(int length, double fraction)
{
    // Halving, flooring and doubling gives an even span: 0.75 of 1078 is 808.5 and becomes 808.
    const int span = 2 * static_cast<int>(std::floor(fraction * length / 2));
    return std::min(std::max(span, 2), length);
}

// The crop's left (or top): centred on the aim, kept inside, rounded down to even.
static double cropStart(double aim, int span, int evenLength)
{
    const double upper = std::max(evenLength - span, 0);
    double start = std::clamp(aim - static_cast<double>(span / 2), 0.0, upper);
    start -= std::fmod(start, 2.0);
    return std::min(start, upper);
}

std::optional<PictureZoom::Crop> PictureZoom::crop(const std::vector<ClickEvent>& events, std::uint64_t timeMs, int width, int height)
{
    if (width < 2 || height < 2)
        return std::nullopt;
    const auto aim = active(events, timeMs);
    if (!aim)
        return std::nullopt;
    const int evenWidth = width - width % 2;
    const int evenHeight = height - height % 2;
    // Full strength shows half of each side, a twofold zoom; strength 0.5 shows three quarters.
    const double visible = std::clamp(1 - 0.5 * aim->amount, 0.05, 1.0);
    const int cropWidth = evenSpan(evenWidth, visible);
    const int cropHeight = evenSpan(evenHeight, visible);
    return Crop{cropStart(aim->x, cropWidth, evenWidth), cropStart(aim->y, cropHeight, evenHeight), cropWidth, cropHeight};
}

PicturePunch PictureZoom::punch(const Crop& rect, int width, int height)
{
    if (width < 2 || height < 2)
        return PicturePunch::identity();
    if (rect.x == 0 && rect.y == 0 && rect.width >= width && rect.height >= height)
        return PicturePunch::identity();
    // For width 1920, a crop at x 480 that is 960 wide gives scale 2 and shift -0.25, so placed()
    // maps x 0.25 to 0 and 0.75 to 1.
    return {static_cast<double>(width) / rect.width, static_cast<double>(height) / rect.height, -rect.x / width, -rect.y / height};
}

PicturePunch PictureZoom::punch(const std::vector<ClickEvent>& events, std::uint64_t timeMs, int width, int height)
{
    const auto zoom = crop(events, timeMs, width, height);
    return zoom ? punch(*zoom, width, height) : PicturePunch::identity();
}

std::pair<double, double> PictureZoom::placed(double x, double y, const PicturePunch& punch)
{
    return {punch.scaleX * (x + punch.shiftX), punch.scaleY * (y + punch.shiftY)};
}

PictureAffine PictureZoom::affine(const PicturePunch& punch, const PicturePlane& plane, bool yDown)
{
    if (plane.width <= 1 || plane.height <= 1)
        return {};
    PictureAffine result{punch.scaleX, punch.scaleY, 0, 0};
    // The first term keeps the plane's left edge fixed under the scaling, the second moves by the
    // scaled shift. With y upwards the top edge is maxY, so the vertical shift changes sign.
    result.tx = (1 - punch.scaleX) * plane.minX + punch.scaleX * punch.shiftX * plane.width;
    result.ty = yDown ? (1 - punch.scaleY) * plane.minY + punch.scaleY * punch.shiftY * plane.height
                      : (1 - punch.scaleY) * plane.maxY() - punch.scaleY * punch.shiftY * plane.height;
    return result;
}

} // namespace ostrel
