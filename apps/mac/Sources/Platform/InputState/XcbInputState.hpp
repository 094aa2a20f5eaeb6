// Pointer, keys and displays of an X server: QueryPointer for the position and buttons,
// QueryKeymap for the keys, RandR monitors for the displays, XInput 2 raw events for the presses
// (on a second connection). X11 has one pixel per point, so a
// display's mode size is its bounds.
#pragma once

#include "Platform/InputState/InputState.hpp"
#include "Platform/InputState/XcbInputEvents.hpp"
#include "Platform/X11/XcbKeyboard.hpp"

#include <optional>

namespace ostrel {

class XcbInputState final : public InputState {
public:
    XcbInputState();
    ~XcbInputState() override;

    std::optional<PointerState> pointer() override;
    std::vector<bool> keysDown(const std::vector<std::uint32_t>& keysyms) override;
    std::vector<DisplayState> displays() override;
    bool watch(const std::vector<std::uint32_t>& keysyms) override;
    void unwatch() override;
    std::optional<std::vector<InputEvent>> waitForEvents() override;
    void wake() override;

    // False when no X server could be reached; every read then gives nothing.
    [[nodiscard]] bool connected() const { return m_x.has_value(); }

private:
    std::optional<XcbKeyboard> m_x;
    std::optional<XcbInputEvents> m_events;
};

} // namespace ostrel
