/*
 * Supplies defaults for a backend without events: watch() refuses, waitForEvents() gives none at
 * once instead of blocking, and unwatch() and wake() do nothing. makeStandard() picks the backend
 * by session kind; whatever is not Wayland gets X11.
 */
#include "Platform/InputState/InputState.hpp"

#include "Platform/InputState/WaylandInputState.hpp"
#include "Platform/InputState/XcbInputState.hpp"
#include "Platform/ScreenCapture/DesktopSession.hpp"

namespace ostrel {

InputState::~InputState() = default;

bool InputState::watch(const std::vector<std::uint32_t>&)
{
    return false;
}

void InputState::unwatch() {}

std::optional<std::vector<InputEvent>> InputState::waitForEvents()
{
    return std::nullopt;
}

void InputState::wake() {}

std::unique_ptr<InputState> InputState::makeStandard()
{
    if (currentDesktopSessionKind() == DesktopSessionKind::wayland)
        return std::make_unique<WaylandInputState>();
    return std::make_unique<XcbInputState>();
}

} // namespace ostrel
