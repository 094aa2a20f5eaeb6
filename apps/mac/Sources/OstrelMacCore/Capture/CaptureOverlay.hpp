// The owners of the studio's overlay windows, which a display capture always keeps out.
#pragma once

namespace ostrel::CaptureOverlay {

inline constexpr const char* liveBubble = "live-bubble";
inline constexpr const char* prompter = "prompter";

} // namespace ostrel::CaptureOverlay
