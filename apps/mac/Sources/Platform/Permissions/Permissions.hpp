// What the system lets the application reach: the screen, the camera, the microphone, the keys
// and the pointer. On Linux under X11 any client may read the screen, grab keys and query the
// pointer, so those are granted whenever a display answers (and unsupported without one); the
// camera and the microphone follow the access rights on their device nodes and sound server.
// Nothing here can ask the user: Linux has no request dialogue for these. Safe from any thread;
// nothing throws.
#pragma once

#include <memory>

namespace ostrel {

enum class AccessState { granted, denied, notDetermined, unsupported };

struct AccessStates {
    AccessState screen = AccessState::unsupported;
    AccessState camera = AccessState::unsupported;
    AccessState microphone = AccessState::unsupported;
    AccessState accessibility = AccessState::unsupported;
    AccessState input = AccessState::unsupported;
    bool operator==(const AccessStates&) const = default;
};

class Permissions {
public:
    virtual ~Permissions();
    [[nodiscard]] virtual AccessStates states() = 0;

    [[nodiscard]] static std::unique_ptr<Permissions> makeStandard();
};

} // namespace ostrel
