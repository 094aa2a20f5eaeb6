// Follows the PulseAudio server's sources, microphones and the monitors of outputs alike, and
// reports each one that the server removes, or adds, by its source name. The names are kept from
// the server's list and from each new source, since a removal event carries only the source's
// index.
//
// A desktop's sound server goes away and comes back (an update, a crash, a restart by the session):
// the watch then tries again every half second until the server answers, on its own thread, which
// sleeps in between and stops trying once the watch is destroyed. A server that goes away takes
// every source with it (each is reported removed), and each source it lists once it answers again
// is reported as arrived. Reports come on the watch's own thread; destroying the watch ends it and
// waits for a report in progress.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"

#include <chrono>
#include <memory>

namespace ostrel {

class PulseSourceWatch final : public CaptureDeviceWatch {
public:
    static constexpr std::chrono::milliseconds retryPace {500};

    // Waits up to two seconds for the server's list, so that a removal right after the start is
    // seen and what the list holds counts as there already; a watch of arrivals alone that reports
    // what is listed (`listed` reported) returns at once. Null only when the watch cannot be made
    // at all (no main loop, no thread).
    [[nodiscard]] static std::unique_ptr<PulseSourceWatch> start(CaptureDevices::Removed removed,
        CaptureDevices::Arrived arrived = {}, ListedAtStart listed = ListedAtStart::ignored);
    ~PulseSourceWatch() override;

    struct State;
    explicit PulseSourceWatch(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> m_state;
};

} // namespace ostrel
