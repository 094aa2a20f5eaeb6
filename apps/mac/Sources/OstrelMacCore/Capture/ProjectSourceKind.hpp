// The kinds of source a project session records apart, stored by their raw values in
// project-sources.json, and the two classes the limits count (video: screens, windows, cameras;
// audio: microphones and the system sound). Pure; any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

enum class ProjectSourceKind { display, window, camera, microphone, systemAudio };

namespace ProjectSourceKinds {

inline constexpr std::array<ProjectSourceKind, 5> allCases{ProjectSourceKind::display, ProjectSourceKind::window,
    ProjectSourceKind::camera, ProjectSourceKind::microphone, ProjectSourceKind::systemAudio};

// "display", "window", "camera", "microphone", "systemAudio".
[[nodiscard]] std::string_view rawValue(ProjectSourceKind kind);
// Exactly one of the raw values; anything else is no kind.
[[nodiscard]] std::optional<ProjectSourceKind> parse(std::string_view rawValue);
// "Screen", "Window", "Camera", "Microphone", "System audio".
[[nodiscard]] std::string_view title(ProjectSourceKind kind);
// Display, window and camera.
[[nodiscard]] bool isVideo(ProjectSourceKind kind);
// Display and window.
[[nodiscard]] bool isScreen(ProjectSourceKind kind);

} // namespace ProjectSourceKinds
} // namespace ostrel
