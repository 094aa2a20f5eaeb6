/*
 * Turns the click zooms overlapping a span of a take into ffmpeg filter text, and divides the span
 * when that text would be too costly. fittedCuts is the outermost step: it keeps the events whose
 * windows touch the span, has zoomFilter write their text, and recurses on both sides of
 * splitTime's answer when a limit is passed. zoomFilter joins one amountExpr per event into a zoom
 * factor, and pickCenter uses the same amounts to choose where to look. Source times are whole
 * milliseconds, while expressions count seconds from the start of their own cut. No state is kept
 * between calls.
 */
#include "Editor/ZoomFilter.hpp"

#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ostrel {

std::string TakeExport::fmtSeconds(double value)
{
    auto text = fmt::format("{:.3f}", value);
    if (text.find('.') != std::string::npos) {
        // Zeros go only after a point was found, so 30.000 becomes 30 and the zero of 30 itself
        // stays.
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A tiny negative such as -0.0001 prints as -0.000 and is cut down to -0.
    if (text.empty() || text == "-" || text == "-0")
        return "0";
    return text;
}

// Signs, exponents and words such as inf, which from_chars would accept, are refused here before
// cadence parses the text.
bool TakeExport::isRateToken(std::string_view text)
{
    if (text.empty())
        return false;
    int separators = 0;
    for (const char c : text) {
        if (c == '/' || c == '.')
            ++separators;
        else if (c < '0' || c > '9')
            return false;
    }
    return separators <= 1;
}

// The whole text as a decimal number; none for anything else (leading blanks included).
static std::optional<double> wholeNumber(std::string_view text)
{
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> TakeExport::parsedRate(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no further slash the piece runs to the end of the text, and start then passes the
        // size, which ends the loop.
        const auto slash = std::min(text.find('/', start), text.size());
        if (slash > start)
            pieces.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    if (pieces.empty())
        return std::nullopt;
    const auto first = wholeNumber(pieces[0]);
    if (!first || !std::isfinite(*first))
        return std::nullopt;
    if (pieces.size() == 1)
        return first;
    const auto second = wholeNumber(pieces[1]);
    if (!second || *second == 0)
        return std::nullopt;
    const auto quotient = *first / *second;
    if (!std::isfinite(quotient))
        return std::nullopt;
    return quotient;
}

static bool isUsableRate(double value)
{
    return std::isfinite(value) && value >= 1 && value <= 120;
}

std::string TakeExport::cadence(double fps, std::string_view rate)
{
    const auto token = trimmed(rate);
    if (isRateToken(token)) {
        // The token itself is returned, not its quotient, so 30000/1001 stays an exact fraction
        // instead of being rounded to 29.97.
        if (const auto parsed = parsedRate(token); parsed && isUsableRate(*parsed))
            return token;
    }
    return fmtSeconds(isUsableRate(fps) ? fps : 30);
}

struct ZoomWindow {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
};

static std::optional<ZoomWindow> zoomWindow(const ClickEvent& event)
{
    if (!event.zoom)
        return std::nullopt;
    const auto t = event.timeMs;
    const auto d = event.zoom->durationMs;
    const auto h = d / 2;
    // The times are unsigned, so a click nearer to 0 than half its zoom must not be subtracted. A
    // click at 1000 with a length of 500 gives 750 to 1250; a length of 0 or 1 halves to 0 and
    // still gets 1000 to 1001.
    return ZoomWindow{t < h ? 0 : t - h, d > 3 ? t + h : t + 1};
}

bool TakeExport::zoomOverlaps(const ClickEvent& event, std::uint64_t startMs, std::uint64_t endMs)
{
    const auto window = zoomWindow(event);
    // Both ranges exclude their end: a window of 750 to 1250 does not touch a cut that starts at
    // 1250.
    return window && window->startMs < endMs && startMs < window->endMs;
}

static std::vector<ClickEvent> overlapping(const std::vector<ClickEvent>& events, std::uint64_t startMs, std::uint64_t endMs)
{
    std::vector<ClickEvent> kept;
    std::copy_if(events.begin(), events.end(), std::back_inserter(kept),
        [&](const auto& event) { return TakeExport::zoomOverlaps(event, startMs, endMs); });
    return kept;
}

std::string TakeExport::amountExpr(const ClickEvent& event, std::uint64_t startMs)
{
    if (!event.zoom)
        return "0";
    const auto& zoom = *event.zoom;
    // Subtracted as doubles because a click may lie before the cut while its window reaches in;
    // the result is then negative, where unsigned numbers would wrap.
    const auto at = fmtSeconds((static_cast<double>(event.timeMs) - static_cast<double>(startMs)) / 1000.0);
    const auto half = static_cast<double>(zoom.durationMs) / 2000.0;
    // The floor of 0.001 is the smallest width that three decimals can print, so the ramp never
    // divides by 0.
    const auto width = fmtSeconds(half <= 0.001 ? 0.001 : half);
    // A triangle that is 1 at the click and 0 from half the length away. For a click at 2500 with
    // a length of 1000, in a cut from 1000, it is max(0,1-abs(time-1.5)/0.5), which gives 0.5 at
    // 1.25 s.
    const auto ramp = "max(0,1-abs(time-" + at + ")/" + width + ")";
    std::string eased;
    if (zoom.easing == "linear")
        eased = ramp;
    else if (zoom.easing == "ease-in")
        eased = "pow(" + ramp + ",2)";
    else if (zoom.easing == "ease-out")
        eased = "(1-pow(1-(" + ramp + "),2))";
    else
        eased = "pow(" + ramp + ",2)*(3-2*(" + ramp + "))";
    // The negated test also turns NaN into 0.
    const double magnitude = !(zoom.magnitude > 0) ? 0.0 : std::min(zoom.magnitude, 1.0);
    return fmtSeconds(magnitude) + "*(" + eased + ")";
}

static std::string nestedFrom(const std::vector<std::string>& expressions, std::size_t first, std::string_view name)
{
    if (first >= expressions.size())
        return "0";
    if (first + 1 == expressions.size())
        return expressions[first];
    return std::string(name) + "(" + expressions[first] + "," + nestedFrom(expressions, first + 1, name) + ")";
}

std::string TakeExport::nested(const std::vector<std::string>& expressions, std::string_view name)
{
    return nestedFrom(expressions, 0, name);
}

// Needs an amount for each centre, in the same order. Built from the last centre outwards, so the
// first event is tested first and gte lets it win a tie. Three events give
// if(gte(a0,max(a1,a2)),c0,if(gte(a1,a2),c1,c2)).
std::string TakeExport::pickCenter(const std::vector<std::string>& amounts, const std::vector<std::string>& centers)
{
    const auto n = centers.size();
    if (n == 0)
        return "0";
    auto result = centers[n - 1];
    for (std::size_t k = n - 1; k-- > 0;) {
        const auto rest = k == n - 2 ? amounts[n - 1] : nestedFrom(amounts, k + 1, "max");
        result = "if(gte(" + amounts[k] + "," + rest + ")," + centers[k] + "," + result + ")";
    }
    return result;
}

std::string TakeExport::zoomFilter(int width, int height, const std::vector<ClickEvent>& events,
    std::uint64_t startMs, std::uint64_t endMs, std::string_view cadence)
{
    const auto kept = overlapping(events, startMs, endMs);
    if (kept.empty() || width <= 1 || height <= 1)
        return {};
    std::vector<std::string> amounts;
    std::vector<std::string> xs;
    std::vector<std::string> ys;
    for (const auto& event : kept) {
        amounts.push_back(amountExpr(event, startMs));
        xs.push_back(std::to_string(event.x));
        ys.push_back(std::to_string(event.y));
    }
    const auto rate = std::string(cadence);
    // An amount of 1 gives a zoom of 2, and 0 gives 1. The window is centred on the click and then
    // held inside the picture: at zoom 2 in a width of 1920, a click at x 1800 asks for 1320 and
    // gets 960. The quotes keep the commas of the expressions from ending the filter. With d=1
    // each input frame yields one output frame, so both stages must carry the same rate for the
    // output time to follow the source.
    return "fps=" + rate + ",zoompan=z='1/(max(0.05,1-0.5*(" + nested(amounts, "max") + ")))':x='min(max((" +
        pickCenter(amounts, xs) + ")-iw/zoom/2,0),iw-iw/zoom)':y='min(max((" + pickCenter(amounts, ys) +
        ")-ih/zoom/2,0),ih-ih/zoom)':d=1:s=" + std::to_string(width) + "x" + std::to_string(height) + ":fps=" + rate;
}

std::optional<std::uint64_t> TakeExport::splitTime(std::uint64_t start, std::uint64_t end, const std::vector<ClickEvent>& zooms)
{
    std::vector<std::uint64_t> inside;
    for (const auto& event : zooms) {
        if (start < event.timeMs && event.timeMs < end)
            inside.push_back(event.timeMs);
    }
    std::sort(inside.begin(), inside.end());
    // Expects end not before start, since the difference is unsigned. Clicks at 100, 200, 300 and
    // 400 give 300.
    const auto at = inside.empty() ? start + (end - start) / 2 : inside[inside.size() / 2];
    if (start < at && at < end)
        return at;
    return std::nullopt;
}

std::vector<TakeExport::Cut> TakeExport::fittedCuts(const std::vector<ClickEvent>& zooms, std::uint64_t start,
    std::uint64_t end, int width, int height, std::string_view cadence)
{
    const auto near = overlapping(zooms, start, end);
    if (near.empty())
        return {{start, end, {}, {}, false}};
    auto whole = [&] { return std::vector<Cut>{{start, end, zoomFilter(width, height, near, start, end, cadence), {}, false}}; };
    if (near.size() == 1 || end <= start + 1)
        return whole();
    // Above the zoom limit the text is not even built, as it would only be thrown away.
    if (near.size() <= maxZoomsPerCut) {
        auto filter = zoomFilter(width, height, near, start, end, cadence);
        if (filter.size() <= maxFilterBytes)
            return {{start, end, std::move(filter), {}, false}};
    }
    const auto split = splitTime(start, end, near);
    if (!split)
        return whole();
    const auto left = overlapping(near, start, *split).size();
    const auto right = overlapping(near, *split, end).size();
    // A split helps only if it takes some zoom away from a side; when every window crosses it,
    // both halves would be as heavy as the whole. The span then stays in one piece, even over the
    // limits.
    if (left == 0 || right == 0 || (left == near.size() && right == near.size()))
        return whole();
    // The split lies strictly inside the span, so both halves are shorter and the recursion ends.
    // A zoom crossing it is written into both cuts, each time relative to that cut's start, so its
    // movement carries on over the join.
    auto cuts = fittedCuts(zooms, start, *split, width, height, cadence);
    auto later = fittedCuts(zooms, *split, end, width, height, cadence);
    cuts.insert(cuts.end(), later.begin(), later.end());
    return cuts;
}

} // namespace ostrel
