/*
 * Maps a capture kind to its text, and finds the kind in a phase by trying in turn the
 * alternatives that carry one.
 */
#include "Takes/CapturePhase.hpp"

namespace ostrel {

std::string_view rawValue(CaptureKind kind)
{
    switch (kind) {
    case CaptureKind::quick:
        return "quick";
    case CaptureKind::project:
        return "project";
    }
    // Reached only by a value outside the enumeration, since both enumerators return above.
    return "quick";
}

std::optional<CaptureKind> activeKind(const CapturePhase& phase)
{
    if (const auto* starting = std::get_if<CapturePhases::Starting>(&phase))
        return starting->kind;
    if (const auto* counting = std::get_if<CapturePhases::Counting>(&phase))
        return counting->kind;
    if (const auto* recording = std::get_if<CapturePhases::Recording>(&phase))
        return recording->kind;
    return std::nullopt;
}

} // namespace ostrel
