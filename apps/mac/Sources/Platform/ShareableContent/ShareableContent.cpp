#include "Platform/ShareableContent/ShareableContent.hpp"

#include "Platform/ScreenCapture/DesktopSession.hpp"
#include "Platform/ShareableContent/PortalShareableContent.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"

namespace ostrel {

ShareableContent::~ShareableContent() = default;

ShareableContent& ShareableContent::standard()
{
    // Chosen once, at the first use, as the screen capture is: on Wayland the desktop chooses.
    static ShareableContent& content = []() -> ShareableContent& {
        if (currentDesktopSessionKind() == DesktopSessionKind::wayland) {
            // Xwayland's first output has the size of the desktop's (sway, GNOME and KDE give it the
            // output's mode), the size a monitor cast comes at.
            static XcbShareableContent xwayland;
            static PortalShareableContent portal(
                UserDefaults::standard(),
                []() -> std::optional<ShareableRect> {
                    const std::vector<ShareableScreen> screens = xwayland.screens();
                    if (screens.empty())
                        return std::nullopt;
                    return screens.front().frame;
                },
                [] { return PortalShareableContent::portalSourceTypes(); });
            return portal;
        }
        static XcbShareableContent x11;
        return x11;
    }();
    return content;
}

} // namespace ostrel
