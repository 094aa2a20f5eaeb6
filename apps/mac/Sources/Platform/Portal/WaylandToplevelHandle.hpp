// A toplevel surface exported through xdg-foreign (zxdg_exporter_v2), so that another client (the
// desktop portal's dialogs) can name it as its parent: the compositor's handle for it lives as long
// as this object. The export runs on an event queue of its own on the client's Wayland connection,
// so the connection's owner (Qt) keeps reading its own events meanwhile. Main thread of that owner.
#pragma once

#include <memory>
#include <string>

struct wl_display;
struct wl_surface;

namespace ostrel {

class WaylandToplevelHandle {
public:
    // None when the compositor offers no exporter or gives no handle.
    [[nodiscard]] static std::unique_ptr<WaylandToplevelHandle> exportToplevel(wl_display* display, wl_surface* surface);
    ~WaylandToplevelHandle();
    WaylandToplevelHandle(const WaylandToplevelHandle&) = delete;
    WaylandToplevelHandle& operator=(const WaylandToplevelHandle&) = delete;

    [[nodiscard]] const std::string& handle() const;

    struct Objects;

private:
    explicit WaylandToplevelHandle(std::unique_ptr<Objects> objects);
    std::unique_ptr<Objects> m_objects;
};

} // namespace ostrel
