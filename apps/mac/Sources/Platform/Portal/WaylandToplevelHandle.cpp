/*
 * Exports a Wayland surface through xdg-foreign and keeps the handle string the compositor
 * returns. Two blocking roundtrips do the work, the first to find and bind the exporter, the
 * second to receive the handle. Both run on a private event queue, so the display's other events
 * are not dispatched here. The export lasts as long as the object that holds it.
 */
#include "Platform/Portal/WaylandToplevelHandle.hpp"

#include <wayland-client.h>
#include <xdg-foreign-unstable-v2-client-protocol.h>

#include <cstring>

namespace ostrel {

struct WaylandToplevelHandle::Objects {
    // Borrowed from the caller: the destructor flushes it but never disconnects it.
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_display* wrapper = nullptr;
    wl_registry* registry = nullptr;
    zxdg_exporter_v2* exporter = nullptr;
    zxdg_exported_v2* exported = nullptr;
    std::string handle;

    // Proxies go before the queue they are attached to. The flush sends the destroy requests out
    // without waiting for a later one.
    ~Objects()
    {
        if (exported)
            zxdg_exported_v2_destroy(exported);
        if (exporter)
            zxdg_exporter_v2_destroy(exporter);
        if (registry)
            wl_registry_destroy(registry);
        if (wrapper)
            wl_proxy_wrapper_destroy(wrapper);
        if (display)
            wl_display_flush(display);
        if (queue)
            wl_event_queue_destroy(queue);
    }
};

namespace {

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* objects = static_cast<WaylandToplevelHandle::Objects*>(data);
    if (!objects->exporter && std::strcmp(interface, zxdg_exporter_v2_interface.name) == 0)
        objects->exporter
            = static_cast<zxdg_exporter_v2*>(wl_registry_bind(registry, name, &zxdg_exporter_v2_interface, 1));
}

// Does nothing, but must exist, since libwayland aborts on an event whose listener entry is null.
void globalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registryListener {&global, &globalRemoved};

void exportedHandle(void* data, zxdg_exported_v2*, const char* handle)
{
    static_cast<WaylandToplevelHandle::Objects*>(data)->handle = handle;
}

constexpr zxdg_exported_v2_listener exportedListener {&exportedHandle};

} // namespace

std::unique_ptr<WaylandToplevelHandle> WaylandToplevelHandle::exportToplevel(wl_display* display, wl_surface* surface)
{
    if (!display || !surface)
        return nullptr;
    auto objects = std::make_unique<Objects>();
    objects->display = display;
    objects->queue = wl_display_create_queue(display);
    objects->wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (!objects->queue || !objects->wrapper)
        return nullptr;
    // Objects made through the wrapper inherit its queue: the registry, then the exporter, then
    // the export. Setting the queue before the registry is made leaves no moment in which its
    // events could land on the default queue.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(objects->wrapper), objects->queue);
    objects->registry = wl_display_get_registry(objects->wrapper);
    // The listeners keep this raw pointer. It stays valid when the unique_ptr is moved at the end,
    // as the heap object itself does not move.
    wl_registry_add_listener(objects->registry, &registryListener, objects.get());
    // A compositor that does not offer the exporter leaves it null, and the caller gets no handle.
    if (wl_display_roundtrip_queue(display, objects->queue) < 0 || !objects->exporter)
        return nullptr;
    objects->exported = zxdg_exporter_v2_export_toplevel(objects->exporter, surface);
    zxdg_exported_v2_add_listener(objects->exported, &exportedListener, objects.get());
    if (wl_display_roundtrip_queue(display, objects->queue) < 0 || objects->handle.empty())
        return nullptr;
    return std::unique_ptr<WaylandToplevelHandle>(new WaylandToplevelHandle(std::move(objects)));
}

WaylandToplevelHandle::WaylandToplevelHandle(std::unique_ptr<Objects> objects) : m_objects(std::move(objects)) {}

WaylandToplevelHandle::~WaylandToplevelHandle() = default;

const std::string& WaylandToplevelHandle::handle() const
{
    return m_objects->handle;
}

} // namespace ostrel
