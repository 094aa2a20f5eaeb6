// A studio for the live alerts tests: fake notifications, main executor, timer and settings, a
// switch for the studio being in front, a record of what the go-live page was asked to do
// ("activate", "show", "restart"), and broadcasts over idle stand-in pipes whose encoder starts or
// does not.
#pragma once

#include "Live/LiveAlerts.hpp"
#include "Platform/DesktopNotifications/FakeDesktopNotifications.hpp"
#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ostrel {
class SimulcastSession;
}

namespace ostrel::testing {

struct LiveAlertsRig {
    FakeDesktopNotifications notifications;
    FakeMainExecutor executor;
    FakeMainTimer timer;
    FakeUserDefaults defaults;
    bool background = true;
    std::vector<std::string> calls;

    [[nodiscard]] LiveAlertsEnvironment environment();
    // A started broadcast to destination "a"; with `refused`, also to "r", which its plan refuses
    // (down at once, so the watchdog raises "down:r"). The program has no microphone.
    [[nodiscard]] std::shared_ptr<SimulcastSession> session(bool encoderStarts = true, bool refused = false);
    [[nodiscard]] std::shared_ptr<LiveAlerts> begin(const std::shared_ptr<SimulcastSession>& session);
    // Moves on to the controllers' next poll and runs what it posted.
    void poll();
    // Stops the session and lets its controller's next poll see it.
    void stop(const std::shared_ptr<SimulcastSession>& session);
};

} // namespace ostrel::testing
