// The source board of a studio window: what can be shown and heard, and the presenter's choice.
// Every store receives its home folder from defaultHome(). The board lives on the main thread.
#pragma once

#include "Capture/CaptureChoice.hpp"
#include "Capture/ListedDisplay.hpp"

#include <filesystem>
#include <vector>

namespace ostrel {

class SourceBoard {
public:
    // OSTREL_HOME when it is set and not empty (not trimmed), else the user's home folder ($HOME,
    // or the password database's entry when HOME is unset). Never fails.
    [[nodiscard]] static std::filesystem::path defaultHome();

    // The displays of the last refresh.
    [[nodiscard]] const std::vector<ListedDisplay>& displays() const { return m_displays; }
    void setDisplays(std::vector<ListedDisplay> displays) { m_displays = std::move(displays); }

    // The picked display, the picked window or the automatic display.
    [[nodiscard]] const CaptureChoice::Picture& picture() const { return m_picture; }
    void setPicture(const CaptureChoice::Picture& picture) { m_picture = picture; }

private:
    std::vector<ListedDisplay> m_displays;
    CaptureChoice::Picture m_picture = CaptureChoice::Picture::automatic();
};

} // namespace ostrel
