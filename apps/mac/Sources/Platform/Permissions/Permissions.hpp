// What the system lets the application reach: the screen, the camera, the microphone, the keys
// and the pointer. On Linux under X11 any client may read the screen, grab keys and query the
// pointer, so those are granted whenever a display answers (and unsupported without one). On a
// Wayland desktop the screen and the hot keys go through the desktop portal, and clicks need what
// Wayland does not give: the pointer's position, and the buttons from input devices this user may
// read; `clicks` says what is there. The camera and the microphone follow the access rights on
// their device nodes and sound server.
// Nothing here can ask the user: Linux has no request dialogue for these. Safe from any thread;
// nothing throws.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

enum class AccessState { granted, denied, notDetermined, unsupported };

// Where clicks would come from on a Wayland desktop. The desktop's screen stream gives no pointer
// position there, so clicks are never recorded; the buttons say what else is missing.
struct ClickSources {
    enum class Buttons { readable, unreadable, absent };
    Buttons buttons = Buttons::absent; // the pointer devices: one readable, all unreadable, none
    std::string group; // unreadable: the group that owns the first pointer device
    bool operator==(const ClickSources&) const = default;
};

struct AccessStates {
    AccessState screen = AccessState::unsupported;
    AccessState camera = AccessState::unsupported;
    AccessState microphone = AccessState::unsupported;
    AccessState accessibility = AccessState::unsupported;
    AccessState input = AccessState::unsupported;
    std::optional<ClickSources> clicks; // on a Wayland desktop only
    // The desktop portal did not reply within its call time-out: the rows it decides (the screen
    // and the keys on a Wayland desktop) are not determined until it does.
    bool desktopUnanswered = false;
    bool operator==(const AccessStates&) const = default;
};

class Permissions {
public:
    virtual ~Permissions();
    [[nodiscard]] virtual AccessStates states() = 0;

    [[nodiscard]] static std::unique_ptr<Permissions> makeStandard();
};

} // namespace ostrel
