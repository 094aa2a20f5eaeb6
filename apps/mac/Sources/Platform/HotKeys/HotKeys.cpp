#include "Platform/HotKeys/HotKeys.hpp"

#include "Platform/HotKeys/PortalGlobalShortcuts.hpp"
#include "Platform/HotKeys/XcbHotKeys.hpp"
#include "Platform/ScreenCapture/DesktopSession.hpp"

namespace ostrel {

HotKeys::~HotKeys() = default;

std::map<std::string, std::string> HotKeys::desktopTriggers() const
{
    return {};
}

std::unique_ptr<HotKeys> HotKeys::makeStandard()
{
    // Through Xwayland an X11 grab fires only while an X window has the focus, so a Wayland
    // session asks the desktop portal instead.
    if (currentDesktopSessionKind() == DesktopSessionKind::wayland)
        return std::make_unique<PortalGlobalShortcuts>();
    return std::make_unique<XcbHotKeys>();
}

} // namespace ostrel
