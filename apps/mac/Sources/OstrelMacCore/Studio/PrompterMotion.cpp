/*
 * Places the scrolling prompter text by the clock. seconds gives the length of a pass, progress
 * turns elapsed time into a fraction of it, and offset turns that fraction into a position. rebase
 * runs backwards, from a fraction to the start time that yields it. No state is kept here, so the
 * caller holds the start time and the paused fraction.
 */
#include "Studio/PrompterMotion.hpp"

#include "Support/Text.hpp"


#include <algorithm>
#include <cmath>
#include <optional>

namespace ostrel {

namespace {

double unit(double value)
{
    // Infinity gives 0, like NaN, and not 1.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return std::min(value, 1.0);
}

// More than eight digits would wrap the value. channels passes six characters, a sign included, so
// "+12345" reads as 0x12345, and a minus is accepted only before zeros.
std::optional<std::uint32_t> hexNumber(std::string_view digits)
{
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char digit : digits) {
        int nibble = -1;
        if (digit >= '0' && digit <= '9')
            nibble = digit - '0';
        else if (digit >= 'a' && digit <= 'f')
            nibble = digit - 'a' + 10;
        else if (digit >= 'A' && digit <= 'F')
            nibble = digit - 'A' + 10;
        if (nibble < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(nibble);
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// How far into a pass of `seconds` the progress lies.
std::chrono::duration<double> passBack(double progress, std::int64_t seconds)
{
    const double pass = static_cast<double>(std::max<std::int64_t>(seconds, 1));
    return std::chrono::duration<double>(unit(progress) * pass);
}

} // namespace

std::int64_t PrompterMotion::seconds(std::string_view text, std::uint64_t speed)
{
    const double words = static_cast<double>(std::max<std::size_t>(wordCount(text), 1));
    const double pace = static_cast<double>(std::max<std::uint64_t>(speed, 1));
    // Speed counts as words per minute: 150 words at 140 give 64.29, so 64 seconds; 10 words give
    // 4, raised to 8.
    const double pass = std::round(words / pace * 60.0);
    return std::max<std::int64_t>(static_cast<std::int64_t>(pass), 8);
}

double PrompterMotion::progress(double elapsed, std::int64_t seconds, bool paused, double held)
{
    if (paused)
        return std::isfinite(held) ? std::clamp(held, 0.0, 1.0) : 0.0;
    const double pass = static_cast<double>(std::max<std::int64_t>(seconds, 1));
    const double time = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0;
    // The text starts over after each pass: 80 seconds into passes of 64 leave 16, so 0.25.
    return std::clamp(std::fmod(time, pass) / pass, 0.0, 1.0);
}

std::chrono::system_clock::time_point PrompterMotion::rebase(double progress, std::int64_t seconds,
    std::chrono::system_clock::time_point now)
{
    // 0.25 of a 64-second pass puts the start 16 seconds before `now`. A progress of 1 goes back a
    // whole pass, which progress then reads as 0.
    return now - std::chrono::duration_cast<std::chrono::system_clock::duration>(passBack(progress, seconds));
}

std::chrono::steady_clock::time_point PrompterMotion::rebase(double progress, std::int64_t seconds,
    std::chrono::steady_clock::time_point now)
{
    return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(passBack(progress, seconds));
}

double PrompterMotion::offset(double progress, double viewport, double textHeight)
{
    const double start = std::isfinite(viewport) && viewport > 0 ? 0.75 * viewport : 0;
    const double height = std::isfinite(textHeight) && textHeight > 0 ? textHeight : 0;
    // Runs from three quarters of the viewport to minus the text height: with 400 and 1000 it is
    // 300 at 0, -350 at 0.5 and -1000 at 1.
    return start - unit(progress) * (start + height);
}

double PrompterMotion::scaleX(bool mirror)
{
    return mirror ? -1.0 : 1.0;
}

std::array<double, 3> PrompterMotion::channels(std::string_view color)
{
    const std::string text = trimmed(color);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    // "#ff8000" gives 1, 0.502 and 0; any other length, such as "#fff", gives white.
    const auto value = digits.size() == 6 ? hexNumber(digits) : std::nullopt;
    if (!value)
        return {1, 1, 1};
    return {((*value >> 16) & 0xff) / 255.0, ((*value >> 8) & 0xff) / 255.0, (*value & 0xff) / 255.0};
}

} // namespace ostrel
