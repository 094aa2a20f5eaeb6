// The current state of the pointer, the keyboard and the displays, read on demand (no events):
// what the click and key polling of a running recording samples sixty times a second. Calls are
// made from one polling thread at a time. Nothing throws: a state that cannot be read is none or
// an empty list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

struct PointerState {
    double x = 0; // global position in points, origin at the top left of the first display
    double y = 0;
    bool left = false;
    bool right = false;
    bool other = false;
    bool operator==(const PointerState&) const = default;
};

struct DisplayState {
    std::uint32_t id = 0; // the display's output, stable while it stays connected
    double x = 0; // bounds in global points
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<std::uint32_t> modePixelWidth; // size of the current mode, none without one
    std::optional<std::uint32_t> modePixelHeight;
    bool operator==(const DisplayState&) const = default;
};

class InputState {
public:
    virtual ~InputState();
    [[nodiscard]] virtual std::optional<PointerState> pointer() = 0;
    // For each keysym asked, whether a key that produces it is down now.
    [[nodiscard]] virtual std::vector<bool> keysDown(const std::vector<std::uint32_t>& keysyms) = 0;
    // The active displays, at most 16; empty when they cannot be listed.
    [[nodiscard]] virtual std::vector<DisplayState> displays() = 0;

    // The X11 backend on the display named by $DISPLAY.
    [[nodiscard]] static std::unique_ptr<InputState> makeStandard();
};

} // namespace ostrel
