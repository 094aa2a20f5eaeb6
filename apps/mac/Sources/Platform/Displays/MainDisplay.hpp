// The system's main display: the one whose row of the bubble files the automatic display pick
// uses. On Linux it is the X server's primary RandR output (the first output that shows a picture
// when none is marked primary); tests use FakeMainDisplay.
//
// Never throws; 0 when there is no display server or no output. Any thread.
#pragma once

#include <cstdint>

namespace ostrel {

class MainDisplay {
public:
    virtual ~MainDisplay();

    [[nodiscard]] virtual std::uint32_t id() const = 0;

    // The display server of this session ($DISPLAY); on a Wayland session PortalMainDisplay.
    static MainDisplay& standard();
};

} // namespace ostrel
