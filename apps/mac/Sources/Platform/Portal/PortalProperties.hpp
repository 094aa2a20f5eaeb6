// Properties of the desktop portal's interfaces (a version, the source types a cast offers), asked
// on a thread of their own as soon as this object is made, and asked again while the desktop lets
// the question go unanswered: the calls queue on the bus, so the first one after a hung portal
// comes back is answered at once. What the portal offers does not change while it runs, so its
// answer is kept. A caller waits for it no longer than it says, so a portal that does not answer
// holds no thread that must not wait (the window's start). Nothing throws; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class PortalProperties {
public:
    struct Asked {
        const char* interface;
        const char* name;
    };
    struct Answer {
        // False while the desktop has not answered (or the bus could not be reached: then the
        // values are all none at once, and `answered` is true).
        bool answered = false;
        // In the order asked: the property's value (0 when of another type), none where the
        // interface is not offered.
        std::vector<std::optional<std::uint32_t>> values;
    };

    // `busAddress` none: this environment's session bus.
    PortalProperties(std::optional<std::string> busAddress, std::vector<Asked> asked,
        std::optional<std::chrono::milliseconds> callTimeout = std::nullopt);
    // Ends a wait on the desktop at once.
    ~PortalProperties();
    PortalProperties(const PortalProperties&) = delete;
    PortalProperties& operator=(const PortalProperties&) = delete;

    // The answer, waiting for it up to `wait`; unanswered (with no values) when none came by then.
    [[nodiscard]] Answer get(std::chrono::milliseconds wait) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel
