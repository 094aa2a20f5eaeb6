// The current state of the pointer, the keyboard and the displays, read on demand, and the button
// and key presses as events: what the click recorder of a running recording reads. Calls are made
// from one thread at a time, except wake(). Nothing throws: a state that cannot be read
// is none or an empty list.
#pragma once

#include <chrono>
#include <cstddef>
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

// One button or key going down or up, or the pointer moving while a button is held.
struct InputEvent {
    enum class Kind : std::uint8_t { press, release, keyPress, keyRelease, motion };
    Kind kind = Kind::motion;
    std::uint8_t button = 0; // press and release: 0 left, 1 right, 2 any other
    std::size_t key = 0; // keyPress and keyRelease: the index of the key among those watched
    std::chrono::steady_clock::time_point time; // when it happened, on the steady clock
    bool operator==(const InputEvent&) const = default;
};

class InputState {
public:
    virtual ~InputState();
    [[nodiscard]] virtual std::optional<PointerState> pointer() = 0;
    // For each keysym asked, whether a key that produces it is down now.
    [[nodiscard]] virtual std::vector<bool> keysDown(const std::vector<std::uint32_t>& keysyms) = 0;
    // The active displays, at most 16; empty when they cannot be listed.
    [[nodiscard]] virtual std::vector<DisplayState> displays() = 0;

    // Starts reporting presses and releases of the buttons and of the keys that produce `keysyms`,
    // and motion while a button is held. False when this system reports no such events; the
    // caller then samples the state instead.
    [[nodiscard]] virtual bool watch(const std::vector<std::uint32_t>& keysyms);
    // Stops the reports; events not yet taken are dropped.
    virtual void unwatch();
    // Blocks until events arrive or wake() is called, and returns what arrived in the order it
    // happened (empty after a wake). None once events can no longer be had.
    [[nodiscard]] virtual std::optional<std::vector<InputEvent>> waitForEvents();
    // Makes a waitForEvents() on another thread return; a wake before the wait ends the next one.
    virtual void wake();

    // On a Wayland session the Wayland backend, which never reads X11; otherwise the X11 backend on
    // the display named by $DISPLAY.
    [[nodiscard]] static std::unique_ptr<InputState> makeStandard();
};

} // namespace ostrel
