// One screen-cast session of the desktop portal (org.freedesktop.portal.ScreenCast on the session
// bus): the desktop is asked for a monitor or a window, its answer is a PipeWire node and the
// descriptor of the PipeWire remote to read it through. The session lives as long as this object;
// `onClosed` hears when the desktop closes it first (or the portal leaves the bus). The D-Bus
// conversation runs on a thread of its own, so callers never share a GLib context.
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"
#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace ostrel {

struct PortalScreenCastRequest {
    enum class Source : std::uint32_t { monitor = 1, window = 2 };

    Source source = Source::monitor;
    bool embedsCursor = true;
    // A token from an earlier session of the same source: the desktop may share it again without
    // asking.
    std::optional<std::string> restoreToken;
    // The bus to talk on; none for the session bus of this environment.
    std::optional<std::string> busAddress;
    // How long the desktop may take to reply to one call before it counts as not answering.
    std::chrono::milliseconds callTimeout {10000};
};

// The desktop refused to share again what a restore token named (its Start failed or shared
// nothing): the token is spent or unknown, and the source must be chosen anew. A person who
// cancels the desktop's dialog refuses nothing of the token: that is a ScreenCaptureError.
class PortalScreenCastRefused : public ScreenCaptureError {
public:
    using ScreenCaptureError::ScreenCaptureError;
};

// The desktop did not reply in time (busy with a dialog, or hung): no answer, so nothing of the
// token's either.
class PortalScreenCastUnanswered : public ScreenCaptureError {
public:
    using ScreenCaptureError::ScreenCaptureError;
};

class PortalScreenCast {
public:
    // Blocks until the desktop shared a source, having first waited for the Closes of earlier casts
    // on the same bus to be answered (a desktop busy with an earlier chooser takes nothing new);
    // throws ScreenCaptureError with the sentence why not (no portal, the person declined, the
    // desktop failed, or `cancel` was asked while the desktop's chooser was still open);
    // PortalScreenCastRefused when the request carried a restore token and the desktop refused it
    // or shared nothing; PortalScreenCastUnanswered when the desktop did not reply in time.
    // `onWaiting` hears, on the cast's thread, when earlier Closes keep it waiting.
    PortalScreenCast(const PortalScreenCastRequest& request, std::function<void()> onClosed,
        std::stop_token cancel = {}, std::function<void()> onWaiting = {});
    ~PortalScreenCast();
    PortalScreenCast(const PortalScreenCast&) = delete;
    PortalScreenCast& operator=(const PortalScreenCast&) = delete;

    [[nodiscard]] std::uint32_t node() const;
    // The PipeWire remote's descriptor, handed over once.
    [[nodiscard]] UniqueFd takeRemote();
    // The token to share the same source again next time, when the desktop gave one.
    [[nodiscard]] const std::optional<std::string>& restoreToken() const;
    // The size and place of the shared stream, as far as the desktop told them.
    [[nodiscard]] const ScreenCastShared& shared() const;

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
};

} // namespace ostrel
