/*
 * Converts the frame rate and the quality to and from their stored values, and to the titles
 * shown. The shown line is put together from both titles. Reading back is strict in
 * fromRawValue(), which gives none for an unknown value, while fromFPS() takes any number and
 * picks the nearer rate.
 */
#include "Studio/RecordPace.hpp"

namespace ostrel {

int RecordRates::rawValue(RecordRate rate)
{
    switch (rate) {
    case RecordRate::fps30:
        return 30;
    case RecordRate::fps60:
        return 60;
    }
    return 30;
}

std::string RecordRates::title(RecordRate rate)
{
    return std::to_string(rawValue(rate));
}

std::optional<RecordRate> RecordRates::fromRawValue(int value)
{
    if (value == 30)
        return RecordRate::fps30;
    if (value == 60)
        return RecordRate::fps60;
    return std::nullopt;
}

RecordRate RecordRates::fromFPS(long long fps)
{
    // The cut lies just below the midpoint of 30 and 60: 44 gives 30, and 45 already gives 60.
    return fps > 44 ? RecordRate::fps60 : RecordRate::fps30;
}

std::string_view RecordQualities::rawValue(RecordQuality quality)
{
    switch (quality) {
    case RecordQuality::standard:
        return "standard";
    case RecordQuality::high:
        return "high";
    }
    return "standard";
}

std::string_view RecordQualities::title(RecordQuality quality)
{
    switch (quality) {
    case RecordQuality::standard:
        return "Standard";
    case RecordQuality::high:
        return "High";
    }
    return "Standard";
}

std::optional<RecordQuality> RecordQualities::fromRawValue(std::string_view text)
{
    for (const RecordQuality quality : allCases) {
        // Comparing with rawValue() keeps reading and writing in step; the match is exact, so
        // "High" gives none.
        if (rawValue(quality) == text)
            return quality;
    }
    return std::nullopt;
}

std::string RecordPace::line() const
{
    return RecordRates::title(rate) + " fps \u00b7 " + std::string(RecordQualities::title(quality));
}

} // namespace ostrel
