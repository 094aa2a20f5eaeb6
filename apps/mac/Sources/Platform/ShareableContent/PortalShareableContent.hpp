// The shareable content of a Wayland session. There the desktop, not the studio, chooses what is
// shared, and no client may list the screens or windows of the others (Xwayland would show only
// its own outputs and X clients). So the catalogue is the desktop's own chooser, one entry per
// kind ("Display chosen on the desktop", "Window chosen on the desktop" where the desktop shares
// windows), and the choices restored from the desktop's restore tokens (ScreenCastChoices), by
// name, the most recently shared first. A restored choice has the size and place the desktop told;
// the chooser, and a choice kept without them, has the size of the desktop's first output as
// `outputFrame` gives it (the size the desktop shares a monitor at), else 1920 × 1080. Windows
// have no owning application here.
//
// Nothing throws. Any thread.
#pragma once

#include "Platform/ShareableContent/ShareableContent.hpp"

#include <functional>
#include <mutex>

namespace ostrel {

class UserDefaults;

class PortalShareableContent final : public ShareableContent {
public:
    // `settings` outlives this. `outputFrame` tells the desktop's first output, none when unknown;
    // `sourceTypes` the portal's AvailableSourceTypes (1 monitor, 2 window), none when the portal
    // is not there (then both choosers are offered, and the capture says what is missing). The
    // portal is asked once.
    PortalShareableContent(UserDefaults& settings, std::function<std::optional<ShareableRect>()> outputFrame,
        std::function<std::optional<std::uint32_t>()> sourceTypes);

    std::vector<ShareableScreen> screens() override;
    bool canListWindows() override { return true; }
    ShareableSnapshot snapshot() override;
    std::int32_t selfProcessID() override;

    // The portal's source types on the session bus of this environment.
    [[nodiscard]] static std::optional<std::uint32_t> portalSourceTypes();

private:
    [[nodiscard]] ShareableRect defaultFrame() const;
    [[nodiscard]] bool offersWindows();

    UserDefaults& m_settings;
    std::function<std::optional<ShareableRect>()> m_outputFrame;
    std::function<std::optional<std::uint32_t>()> m_sourceTypes;
    std::mutex m_mutex;
    std::optional<std::optional<std::uint32_t>> m_types;
};

} // namespace ostrel
