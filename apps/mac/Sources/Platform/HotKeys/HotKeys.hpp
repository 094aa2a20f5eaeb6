// System-wide hot keys: chords that reach the application while another one is in front. The
// callers hold a set of actions, each a key (an X keysym) with modifiers, and get an id back for
// each; a press of a held chord calls the handler with that id, once per press (key repeats are
// dropped), on the layer's own event thread. Holding is safe from any thread. Nothing throws: a
// chord that cannot be had (its key is not on the keyboard, another client holds it, no display,
// a desktop without global shortcuts) is refused with none, and `limit` says why none can be.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct HotKeyChord {
    std::uint32_t keysym = 0;
    bool ctrl = false;
    bool super = false;
    bool shift = false;
    bool alt = false;
    bool operator==(const HotKeyChord&) const = default;
};

// A chord and what it does. `name` stays the same for an action from run to run (a desktop keeps
// the person's own keys for it under that name); `description` is what a desktop that asks the
// person shows for it.
struct HotKeyAction {
    std::string name;
    std::string description;
    HotKeyChord chord;
    bool operator==(const HotKeyAction&) const = default;
};

class HotKeys {
public:
    using Handler = std::function<void(std::uint32_t id)>;

    virtual ~HotKeys();
    // From now on exactly these chords are held, in place of those held before: the id of each, in
    // order, or none for one that is refused. An empty list lets every chord go.
    [[nodiscard]] virtual std::vector<std::optional<std::uint32_t>> hold(const std::vector<HotKeyAction>& actions) = 0;
    // Replaces the handler; it must not call back into this layer.
    virtual void setHandler(Handler handler) = 0;
    // None while chords can reach the studio with another application in front; otherwise the
    // sentence that says why they cannot, in this system's words.
    [[nodiscard]] virtual std::optional<std::string> limit() const = 0;
    // The keys a desktop that chooses them itself bound for each held action, by the action's
    // name, in the desktop's own words ("Ctrl+Alt+R"); empty where the chords are held as asked.
    [[nodiscard]] virtual std::map<std::string, std::string> desktopTriggers() const;

    // On an X11 session the backend on the display named by $DISPLAY; on a Wayland session the
    // desktop portal's global shortcuts where the portal offers them, else none at all (the
    // studio's chords then work while one of its windows has the focus, and `limit` says so).
    [[nodiscard]] static std::unique_ptr<HotKeys> makeStandard();
};

} // namespace ostrel
