// System-wide hot keys: chords that reach the application while another one is in front. The
// callers register a key (an X keysym) with modifiers and get an id back; a press of a registered
// chord calls the handler with that id, once per press (key repeats are dropped), on the layer's
// own event thread. Registering and unregistering are safe from any thread. Nothing throws: a
// chord that cannot be had (its key is not on the keyboard, another client holds it, no display)
// is refused with none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

struct HotKeyChord {
    std::uint32_t keysym = 0;
    bool ctrl = false;
    bool super = false;
    bool shift = false;
    bool alt = false;
    bool operator==(const HotKeyChord&) const = default;
};

class HotKeys {
public:
    using Handler = std::function<void(std::uint32_t id)>;

    virtual ~HotKeys();
    [[nodiscard]] virtual std::optional<std::uint32_t> registerHotKey(const HotKeyChord& chord) = 0;
    virtual void unregisterHotKey(std::uint32_t id) = 0;
    // Replaces the handler; it must not call back into this layer.
    virtual void setHandler(Handler handler) = 0;

    // The X11 backend on the display named by $DISPLAY.
    [[nodiscard]] static std::unique_ptr<HotKeys> makeStandard();
};

} // namespace ostrel
