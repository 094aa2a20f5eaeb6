// The main display of a Wayland session, where no client learns which output is primary: the
// display the desktop shared most recently (the newest restored choice of PortalShareableContent),
// else the desktop's chooser. The automatic display pick and the display list both start from it.
//
// Never throws. Any thread.
#pragma once

#include "Platform/Displays/MainDisplay.hpp"

namespace ostrel {

class UserDefaults;

class PortalMainDisplay final : public MainDisplay {
public:
    // `settings` keeps the desktop's restore tokens and outlives this.
    explicit PortalMainDisplay(UserDefaults& settings) : m_settings(settings) {}

    [[nodiscard]] std::uint32_t id() const override;

private:
    UserDefaults& m_settings;
};

} // namespace ostrel
