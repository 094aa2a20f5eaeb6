// Follows the PulseAudio server's sources and reports each microphone (a source that is not the
// monitor of an output) that the server removes, or adds, by its source name. The names of the sources are
// kept from the server's list and from each new source, since a removal event carries only the
// source's index. Reports come on the watch's own main-loop thread.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"

#include <memory>

namespace ostrel {

class PulseSourceWatch final : public CaptureDeviceWatch {
public:
    // Null when no server answers within two seconds.
    [[nodiscard]] static std::unique_ptr<PulseSourceWatch> start(CaptureDevices::Removed removed,
        CaptureDevices::Arrived arrived = {});
    ~PulseSourceWatch() override;

    struct State;
    explicit PulseSourceWatch(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> m_state;
};

} // namespace ostrel
