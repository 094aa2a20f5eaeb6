/*
 * Maps each pick to its stored text, title and long edge with switches, and back by comparing
 * texts or numbers. The two ways back differ on unknown input: a text gives none, a number gives a
 * pick.
 */
#include "Studio/OutputPick.hpp"

namespace ostrel {

std::string_view OutputPicks::rawValue(OutputPick pick)
{
    switch (pick) {
    case OutputPick::p720:
        return "p720";
    case OutputPick::p1080:
        return "p1080";
    case OutputPick::p1440:
        return "p1440";
    case OutputPick::p4k:
        return "p4k";
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer.
    return "p1080";
}

std::string_view OutputPicks::title(OutputPick pick)
{
    switch (pick) {
    case OutputPick::p720:
        return "720p";
    case OutputPick::p1080:
        return "1080p";
    case OutputPick::p1440:
        return "1440p";
    case OutputPick::p4k:
        return "4K";
    }
    return "1080p";
}

std::int64_t OutputPicks::longEdge(OutputPick pick)
{
    switch (pick) {
    case OutputPick::p720:
        return 1280;
    case OutputPick::p1080:
        return 1920;
    case OutputPick::p1440:
        return 2560;
    case OutputPick::p4k:
        return 3840;
    }
    return 1920;
}

std::optional<OutputPick> OutputPicks::fromRawValue(std::string_view text)
{
    // Compares against rawValue itself, so the stored texts are written in one place; case
    // matters, and "P720" gives none.
    for (const OutputPick pick : allCases) {
        if (rawValue(pick) == text)
            return pick;
    }
    return std::nullopt;
}

OutputPick OutputPicks::fromLongEdge(std::int64_t longEdge)
{
    switch (longEdge) {
    case 1280:
        return OutputPick::p720;
    case 2560:
        return OutputPick::p1440;
    case 3840:
        return OutputPick::p4k;
    default:
        return OutputPick::p1080;
    }
}

} // namespace ostrel
