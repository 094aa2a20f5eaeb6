/*
 * Turns a take's motion instances and click events into the look of one picture at one
 * millisecond. Everything rests on weight(), which says how strongly an instance counts at that
 * time: look() blends the weights into shift, rate and fade, and captions() uses them for opacity
 * and movement. frame() computes the look first, because its shift decides between the plain click
 * zoom and a pan crop built on that zoom. No state is kept between calls.
 */
#include "Playback/PictureMotion.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ostrel {

// The weight of an enabled instance at `timeMs`: 1 through the hold, eased ramps of half the
// duration on either side; none outside its window or at a weight of 0.
static std::optional<double> weight(const MotionInstance& instance, std::uint64_t timeMs)
{
    if (!instance.params.enabled)
        return std::nullopt;
    const double t = static_cast<double>(timeMs);
    const double start = static_cast<double>(instance.atMs);
    const double end = start + static_cast<double>(instance.params.holdMs);
    // Without ramps the instance is fully on from start to end, both included; this case must
    // return early because the ramps below divide by half the duration.
    if (instance.params.durationMs == 0) {
        if (start <= t && t <= end)
            return 1.0;
        return std::nullopt;
    }
    // The ramps lie outside the hold. With atMs 1000, holdMs 500 and durationMs 400 the window is
    // 800 to 1700, and both 900 and 1600 give 0.5 before easing.
    const double half = static_cast<double>(instance.params.durationMs) / 2;
    if (t < start - half || t > end + half)
        return std::nullopt;
    if (start <= t && t <= end)
        return 1.0;
    double w = t < start ? (t - (start - half)) / half : 1 - (t - end) / half;
    w = std::isnan(w) ? 0 : std::clamp(w, 0.0, 1.0);
    w = PictureZoom::eased(instance.params.easing, w);
    if (w <= 0)
        return std::nullopt;
    return w;
}

// The last branch of captions() relies on this list: a preset added here without a branch of its
// own would be shown as a lower third.
static bool isCaptionPreset(std::string_view preset)
{
    return preset == "headline" || preset == "lower-third" || preset == "callout" || preset == "bubble-move";
}

std::vector<PictureCaption> PictureMotion::captions(const std::vector<MotionInstance>& motion, std::uint64_t timeMs, int width,
    int height, const std::vector<ClickEvent>& markers)
{
    std::vector<PictureCaption> shown;
    for (const auto& instance : motion) {
        if (!isCaptionPreset(instance.preset))
            continue;
        const auto w = weight(instance, timeMs);
        if (!w)
            continue;
        // Without a matching marker the caption is anchored at the middle of the picture.
        const auto marker = std::find_if(markers.begin(), markers.end(), [&](const auto& event) { return event.id == instance.markerId; });
        const double ax = marker != markers.end() ? marker->x : std::floor(width / 2.0);
        const double ay = marker != markers.end() ? marker->y : std::floor(height / 2.0);
        PictureCaption caption{instance.preset, {}, *w, 0, 0, 0, 0};
        if (instance.preset == "bubble-move") {
            // The bubble travels with the weight from 24, 24 to the marker: for a marker x of 224,
            // weight 0.5 gives 0.5 * 200 + 24 = 124.
            caption.x = *w * (std::max(ax, 0.0) - 24) + 24;
            caption.y = *w * (std::max(ay, 0.0) - 24) + 24;
            caption.w = 64;
            caption.h = 64;
            caption.text = instance.params.shape.empty() ? "round" : instance.params.shape;
        } else if (instance.preset == "callout") {
            caption.w = std::min(width, 220);
            caption.h = std::min(height, 72);
            // The box starts at the marker but is pushed back inside the picture: at width 640 a
            // marker at x 600 gives 640 - 220 = 420.
            caption.x = std::min(std::max(ax, 0.0), std::max(width - caption.w, 0.0));
            caption.y = std::min(std::max(ay, 0.0), std::max(height - caption.h, 0.0));
            caption.text = "Callout";
        } else if (instance.preset == "headline") {
            caption.text = instance.params.text.empty() ? "Headline" : instance.params.text;
        } else {
            caption.text = "Lower third";
        }
        shown.push_back(std::move(caption));
    }
    return shown;
}

PictureMotionLook PictureMotion::look(const std::vector<MotionInstance>& motion, std::uint64_t timeMs, int width, int height,
    const std::vector<ClickEvent>& markers)
{
    PictureMotionLook result;
    for (const auto& instance : motion) {
        const auto w = weight(instance, timeMs);
        if (!w)
            continue;
        if (instance.preset == "pan") {
            // dx and dy are fractions of the picture, and each pan is rounded to whole pixels
            // before it is added: dx 0.1 at weight 0.5 and width 1920 adds 96.
            result.shiftX += std::floor(instance.params.dx * *w * width + 0.5);
            result.shiftY += std::floor(instance.params.dy * *w * height + 0.5);
        } else if (instance.preset == "speed-ramp") {
            // The weight blends from normal speed to the ramp's rate, so rate 2 at weight 0.5
            // gives 1.5; rates up to 0.05 head for half speed instead. Overlapping ramps don't
            // multiply: the one furthest from 1 wins, and on a tie the earlier in the list stays.
            const double candidate = instance.params.rate <= 0.05 ? -0.5 * *w + 1 : (instance.params.rate - 1) * *w + 1;
            if (std::fabs(candidate - 1) > std::fabs(result.rate - 1))
                result.rate = candidate;
        } else if (instance.preset == "transition") {
            // Taking the strongest weight rather than the sum keeps overlapping transitions from
            // exceeding full black.
            result.fade = std::max(result.fade, *w);
        }
    }
    result.captions = captions(motion, timeMs, width, height, markers);
    result.width = width;
    result.height = height;
    return result;
}

// E drops the remainder of division by 2, towards zero.
static int evenDown(double value)
{
    const auto whole = static_cast<long long>(value);
    return static_cast<int>(whole - whole % 2);
}

static int even(double value, int limit)
{
    return std::min(std::max(evenDown(limit), 2), std::max(evenDown(value), 2));
}

// Turns a wanted centre into an even start that keeps the span inside the picture. For centre
// 1500, span 960 and length 1920, the start 1020 is held to 960.
static double panStart(double centre, int span, int evenLength)
{
    const double upper = std::max(evenLength - span, 0);
    double start = std::clamp(centre - static_cast<double>(span / 2), 0.0, upper);
    start = static_cast<double>(evenDown(start));
    return std::min(start, upper);
}

PictureMotion::Frame PictureMotion::frame(const std::vector<ClickEvent>& events, const std::vector<MotionInstance>& motion,
    std::uint64_t timeMs, int width, int height)
{
    Frame result{PicturePunch::identity(), look(motion, timeMs, width, height, events)};
    if (width < 2 || height < 2)
        return result;
    const auto& shown = result.look;
    if (shown.shiftX == 0 && shown.shiftY == 0) {
        result.punch = PictureZoom::punch(events, timeMs, width, height);
        return result;
    }
    const int evenWidth = width - width % 2;
    const int evenHeight = height - height % 2;
    const auto zoom = PictureZoom::crop(events, timeMs, width, height).value_or(PictureZoom::Crop{0, 0, evenWidth, evenHeight});
    // A crop as large as the picture has no room to move, so it shrinks by the larger relative
    // shift, down to 5 percent at the least. A shift of 192 in 1920 x 1080 without a zoom gives s
    // 0.9 and a crop of 1728 x 972; its centre x of 1152 asks for start 288, which panStart()
    // holds to 192, the right edge.
    const double f = std::max(std::fabs(shown.shiftX) / evenWidth, std::fabs(shown.shiftY) / evenHeight);
    const double s = std::max(f < 0.95 ? 1 - f : 1 - 0.95, 0.05);
    const int panWidth = even(std::floor(s * zoom.width + 0.5), evenWidth);
    const int panHeight = even(std::floor(s * zoom.height + 0.5), evenHeight);
    const double centreX = shown.shiftX + (zoom.x + std::floor(zoom.width / 2.0));
    const double centreY = shown.shiftY + (zoom.y + std::floor(zoom.height / 2.0));
    const PictureZoom::Crop pan{panStart(centreX, panWidth, evenWidth), panStart(centreY, panHeight, evenHeight), panWidth, panHeight};
    result.punch = PictureZoom::punch(pan, width, height);
    return result;
}

double PictureMotion::playingRate(double manual, double look)
{
    // Exactly 0 means no chosen speed; multiplying by it would always end at the lower limit of
    // 0.25.
    const double rate = manual == 0 ? look : manual * look;
    return std::clamp(rate, 0.25, 4.0);
}

PictureMotion::CaptionInk PictureMotion::captionInk(std::string_view kind, int sourceWidth, int sourceHeight, double viewWidth,
    double viewHeight)
{
    if (kind == "callout" && sourceWidth >= 2 && sourceHeight >= 2 && viewWidth > 1 && viewHeight > 1)
        return {viewHeight * 16 / sourceHeight, viewWidth * 12 / sourceWidth, viewHeight * 8 / sourceHeight};
    return {};
}

bool ZoomOnClick::offered(std::string_view kind)
{
    return kind != "key";
}

bool ZoomOnClick::writes(const ClickEvent& event)
{
    // Narrower than offered(): a click that already has a zoom still offers the action, but
    // nothing would be written.
    return event.kind != "key" && !event.zoom;
}

} // namespace ostrel
