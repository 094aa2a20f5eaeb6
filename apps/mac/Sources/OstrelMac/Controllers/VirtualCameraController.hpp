// Which window's program picture the virtual camera shows: at most one window delivers, always the
// focused one, and only while the application's virtual camera switch says frames are wanted. It
// owns the feed of that window and follows the switch and the application's end. StudioMenu owns
// it, tells it of every attach, focus and close, and it reaches the windows through StudioMenu.
// Main thread only.
#pragma once

#include "Controllers/StudioConcern.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class DisplayPreview;
class VirtualCameraFeed;
class VirtualCameraOutput;
class VirtualCameraSettings;

class VirtualCameraController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio's windows.
    struct Windows {
        // The focused window; none when no window is focused.
        std::function<std::optional<std::string>()> focused;
        // The preview of an attached window; none for one that is not attached.
        std::function<std::shared_ptr<DisplayPreview>(const std::string& window)> preview;
    };

    // `settings`: the application's virtual camera switch; none: no window ever delivers.
    // `makeOutput`: the output each new delivery writes into; none: the camera service's sink stream.
    VirtualCameraController(Windows windows, VirtualCameraSettings* settings,
        std::function<std::shared_ptr<VirtualCameraOutput>()> makeOutput, QObject* parent = nullptr);

    [[nodiscard]] const std::optional<std::string>& window() const { return m_window; }
    [[nodiscard]] const std::shared_ptr<VirtualCameraFeed>& feed() const { return m_feed; }
    [[nodiscard]] VirtualCameraSettings* settings() const { return m_settings; }
    // Follows the switch and application termination (once), then updates delivery; each attach calls it.
    void observe();
    // Moves delivery to the focused window, or ends it, as the switch and the focus say.
    void update();
    void stop();

private:

    Windows m_windows;
    VirtualCameraSettings* m_settings;
    std::function<std::shared_ptr<VirtualCameraOutput>()> m_makeOutput;
    std::shared_ptr<VirtualCameraFeed> m_feed;
    std::optional<std::string> m_window;
    bool m_observesTermination = false;
};

} // namespace ostrel
