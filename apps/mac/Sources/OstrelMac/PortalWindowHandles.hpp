// The studio's main windows as the desktop portal names a parent: on Wayland each window is
// exported through xdg-foreign once it is shown ("wayland:<handle>"), on X11 it is its window id
// ("x11:<hex>"); the portal's parent follows the focused one, so the desktop's dialogs (which
// screen to share, which keys to bind) sit over it. Where the compositor offers no exporter the
// parent stays "". Main thread.
#pragma once

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <string>

class QWidget;
class QWindow;

namespace ostrel {

class WaylandToplevelHandle;

class PortalWindowHandles final : public QObject {
    Q_OBJECT
public:
    explicit PortalWindowHandles(QObject* parent = nullptr);
    ~PortalWindowHandles() override;

    // `window` is shown; it is the parent from now on, and again whenever it has the focus.
    void add(QWidget& window);

private:
    struct Handle {
        std::unique_ptr<WaylandToplevelHandle> exported;
        std::string parent;
    };
    void follow(QWindow* focused);

    std::map<QWindow*, Handle> m_handles;
};

} // namespace ostrel
