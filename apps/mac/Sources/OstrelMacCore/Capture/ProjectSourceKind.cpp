/*
 * Maps source kinds to their stored names, shown titles and classes. parse searches allCases
 * through rawValue, so the stored names are spelled in one place and reading cannot drift from
 * writing. A new kind has to join allCases as well as the switches, or its stored name will not
 * parse.
 */
#include "Capture/ProjectSourceKind.hpp"

namespace ostrel {

std::string_view ProjectSourceKinds::rawValue(ProjectSourceKind kind)
{
    switch (kind) {
    case ProjectSourceKind::display:
        return "display";
    case ProjectSourceKind::window:
        return "window";
    case ProjectSourceKind::camera:
        return "camera";
    case ProjectSourceKind::microphone:
        return "microphone";
    case ProjectSourceKind::systemAudio:
        return "systemAudio";
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn about an unhandled kind.
    return "display";
}

std::optional<ProjectSourceKind> ProjectSourceKinds::parse(std::string_view text)
{
    for (const ProjectSourceKind kind : allCases)
        if (rawValue(kind) == text)
            return kind;
    return std::nullopt;
}

std::string_view ProjectSourceKinds::title(ProjectSourceKind kind)
{
    switch (kind) {
    case ProjectSourceKind::display:
        return "Screen";
    case ProjectSourceKind::window:
        return "Window";
    case ProjectSourceKind::camera:
        return "Camera";
    case ProjectSourceKind::microphone:
        return "Microphone";
    case ProjectSourceKind::systemAudio:
        return "System audio";
    }
    return "Screen";
}

bool ProjectSourceKinds::isVideo(ProjectSourceKind kind)
{
    // Every kind not named here counts as audio where the limits are applied.
    return kind == ProjectSourceKind::display || kind == ProjectSourceKind::window || kind == ProjectSourceKind::camera;
}

bool ProjectSourceKinds::isScreen(ProjectSourceKind kind)
{
    return kind == ProjectSourceKind::display || kind == ProjectSourceKind::window;
}

} // namespace ostrel
