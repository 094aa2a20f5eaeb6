// Whether a picked window can be captured: shown, gone from the listing, or owned by an
// application the presenter keeps out of the picture. Pure; never fails; any thread.
#pragma once

#include "Capture/RunningApp.hpp"
#include "Studio/CaptureChoice.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

enum class WindowCapture { show, gone, hidden };

// The message shown instead of the picture; none for show.
[[nodiscard]] std::optional<std::string> status(WindowCapture capture);

namespace WindowCaptureDecision {

// Only a window pick is tested: the first owner with that id decides, hidden when its trimmed
// application name equals a trimmed hidden name ignoring case.
[[nodiscard]] WindowCapture decide(const CaptureChoice::Picture& picture, const std::vector<WindowOwner>& windows,
    const std::vector<std::string>& hidden);

} // namespace WindowCaptureDecision
} // namespace ostrel
