// Qt's Wayland plugin frees a window's frame callback on the main thread as the window hides,
// while its frame thread frees the same callback once the compositor answers it: when the two meet,
// libwayland aborts the process ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed"). A
// studio quitting while it paints met that about once in five hundred quits. Before the studio's
// windows hide for good, `settle` stops their painting and waits, up to a deadline, until the
// compositor has answered the frame each one is still owed; with nothing painted after that, no
// callback is left to meet. Elsewhere than on Wayland it does nothing. Main thread; nothing throws.
#pragma once

#include <vector>

class QWidget;

namespace ostrel::OwedFrames {

// `windows` are about to hide and never paint again: their picture is held as it stands, and the
// call returns once each shown native window of theirs (popups and children included) has had its
// frame answered, or after half a second, a few of the compositor's refreshes on a busy machine (a
// window it keeps off the screen is answered only when shown). Null and hidden windows are passed
// over.
void settle(const std::vector<QWidget*>& windows);

} // namespace ostrel::OwedFrames
