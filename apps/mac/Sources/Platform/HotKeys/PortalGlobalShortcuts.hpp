// Hot keys on a Wayland session, through the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts): the held actions are bound in one session of their own,
// each under its action's name with its chord as the preferred trigger, and the desktop's
// Activated signal for one of them calls the handler. The desktop decides the keys in the end (it
// may ask the person, or keep the keys they chose before for the same name): what it bound comes
// back in its answer and again whenever it changes them (ShortcutsChanged), and is kept by name. A portal may bind a
// session's shortcuts once only, so holding another set closes the session and binds the new set in
// a new one. Where the portal is not on the bus or lacks the interface, every chord is refused and
// `limit` says so. The D-Bus conversation runs on a thread of its own, and nothing waits for it: a
// desktop that does not answer is asked again until it does, `limit` saying so meanwhile. The
// session is closed when this object goes, at once even while the desktop does not answer.
#pragma once

#include "Platform/HotKeys/HotKeys.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class PortalGlobalShortcuts final : public HotKeys {
public:
    // Asks the portal on the bus at `busAddress` (none: this session's bus) whether it offers
    // global shortcuts, without waiting for the answer. A call the desktop does not reply to within
    // `callTimeout` (none: the portal connection's own) counts as unanswered.
    explicit PortalGlobalShortcuts(std::optional<std::string> busAddress = std::nullopt,
        std::optional<std::chrono::milliseconds> callTimeout = std::nullopt);
    ~PortalGlobalShortcuts() override;
    PortalGlobalShortcuts(const PortalGlobalShortcuts&) = delete;
    PortalGlobalShortcuts& operator=(const PortalGlobalShortcuts&) = delete;

    // The ids come back at once; the desktop binds the chords afterwards, perhaps after asking,
    // and only once it has said it offers global shortcuts. All none once it said it does not.
    std::vector<std::optional<std::uint32_t>> hold(const std::vector<HotKeyAction>& actions) override;
    void setHandler(Handler handler) override;
    [[nodiscard]] std::optional<std::string> limit() const override;
    // From the BindShortcuts answer, then each ShortcutsChanged of the session.
    [[nodiscard]] std::map<std::string, std::string> desktopTriggers() const override;

    // Whether the portal has answered whether it offers global shortcuts, and whether it does
    // (false until it answered).
    [[nodiscard]] bool answered() const;
    [[nodiscard]] bool offered() const;

    struct Worker;

private:
    std::shared_ptr<Worker> m_worker;
};

} // namespace ostrel
