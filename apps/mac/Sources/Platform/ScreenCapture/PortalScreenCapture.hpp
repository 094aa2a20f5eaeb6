// Screen capture on a Wayland session: the desktop portal's ScreenCast shares a monitor (for a
// display filter) or a window (for a window filter), chosen by the desktop, and its PipeWire
// stream is read in shared memory. See ScreenCapture for what a stream does. The desktop sends a
// picture only when the screen changes; the stream repeats the newest one at its configured pace.
// System sound is the default output's monitor, as on X11. The cast closed by the desktop, or its
// PipeWire stream failing, stops the stream with the words of a display or window that went away.
// startCapture returns at once, since the desktop may ask a person first: the session opens on the
// stream's own thread, and a desktop that offers or shares nothing stops the stream with the
// sentence why; stopCapture meanwhile stops waiting for the answer and closes the session. A
// filter names an entry of the Wayland catalogue (PortalShareableContent): the desktop's chooser,
// or a choice restored from the desktop's restore token, kept with its name in the stored user
// settings (ScreenCastChoices) so the desktop asks once. A token the desktop refuses is dropped
// and the desktop asked once more without it; a person who cancels the desktop's dialog refuses
// nothing of the token, so the attempt ends and the choice stays. Until the desktop shares, the
// stream tells the delegate it waits for the desktop (its chooser open, or the Closes of earlier
// casts unanswered). A desktop that does not reply in time is asked once more (after the Close of
// the request it did not answer), and then again in the same way for as long as it does not
// answer, while the stream waits with the sentence that it does not answer; the choice keeps its
// token, and the first picture ends the wait. A filter naming another entry
// while the stream runs closes the cast and opens one for that entry; after a loss, any filter
// (the same entry too) opens a new cast.
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class UserDefaults;

class PortalScreenCapture final : public ScreenCapture {
public:
    // `settings` keeps the restore tokens and outlives the capture and its streams; `busAddress`
    // names the session bus to find the portal on, none for this environment's; a call the desktop
    // does not reply to within `callTimeout` counts as not answered.
    explicit PortalScreenCapture(UserDefaults& settings, std::optional<std::string> busAddress = std::nullopt,
        std::chrono::milliseconds callTimeout = std::chrono::seconds(10));

    std::unique_ptr<ScreenStream> makeStream(const ScreenContentFilter& filter,
        const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate) override;
    [[nodiscard]] bool keepsWindowsOut() const override { return false; }

private:
    UserDefaults& m_settings;
    std::optional<std::string> m_busAddress;
    std::chrono::milliseconds m_callTimeout;
};

} // namespace ostrel
