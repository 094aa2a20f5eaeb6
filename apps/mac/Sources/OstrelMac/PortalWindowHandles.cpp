/*
 * Keeps a portal parent string for each added window and hands PortalParentWindow the one whose
 * window has the focus. Requests are told to expect a handle from construction until the first
 * add, and destruction clears both the expectation and the string.
 */
#include "PortalWindowHandles.hpp"

#include "Platform/Portal/PortalParentWindow.hpp"
#include "Platform/Portal/WaylandToplevelHandle.hpp"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <fmt/format.h>

namespace ostrel {

PortalWindowHandles::PortalWindowHandles(QObject* parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &PortalWindowHandles::follow);
    PortalParentWindow::expect(true);
}

PortalWindowHandles::~PortalWindowHandles()
{
    PortalParentWindow::expect(false);
    PortalParentWindow::set({});
}

void PortalWindowHandles::add(QWidget& window)
{
    // windowHandle() is null until the widget has a native window, so a window added earlier is
    // ignored.
    QWindow* shown = window.windowHandle();
    if (!shown || m_handles.contains(shown))
        return;
    Handle handle;
    const QString platform = QGuiApplication::platformName();
    if (platform == "wayland") {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        if (native) {
            handle.exported = WaylandToplevelHandle::exportToplevel(
                static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")),
                static_cast<wl_surface*>(native->nativeResourceForWindow("surface", shown)));
        }
        if (handle.exported)
            handle.parent = "wayland:" + handle.exported->handle();
    } else if (platform == "xcb") {
        // The id is written in hexadecimal: 255 becomes "x11:ff".
        handle.parent = fmt::format("x11:{:x}", shown->winId());
    }
    // The window is already being destroyed here, so its pointer serves only as a key.
    connect(shown, &QObject::destroyed, this, [this, shown] {
        if (m_handles.erase(shown) > 0 && m_handles.empty())
            PortalParentWindow::set({});
    });
    // Set before the expectation ends, so that a request no longer waiting finds the string in
    // place.
    PortalParentWindow::set(handle.parent);
    // The first window is there, with a handle or (where the compositor exports none) without:
    // no request waits for one any longer.
    PortalParentWindow::expect(false);
    m_handles.emplace(shown, std::move(handle));
}

void PortalWindowHandles::follow(QWindow* focused)
{
    // A null focus, as when another application is active, finds no entry, and the last string
    // stays.
    const auto found = m_handles.find(focused);
    if (found != m_handles.end())
        PortalParentWindow::set(found->second.parent);
}

} // namespace ostrel
