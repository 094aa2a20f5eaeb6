// The window the desktop's portal dialogs sit over, in the portal's own words ("wayland:<handle>"
// for a window exported through xdg-foreign, "x11:<window id in hex>"), "" for none: set by the
// user interface for its focused main window, read by each portal request that names a parent.
// The studio asks the desktop for its screen and keys while its first window is still being
// shown, so a request may wait a moment for the window that is expected. Any thread.
#pragma once

#include <string>

namespace ostrel::PortalParentWindow {

void set(std::string window);
// Whether a window is on its way (the user interface is up, its first window not yet shown);
// while one is, `await` waits.
void expect(bool expected);
// The window now, after waiting up to two seconds for one that is expected; "" for none.
[[nodiscard]] std::string await();

} // namespace ostrel::PortalParentWindow
