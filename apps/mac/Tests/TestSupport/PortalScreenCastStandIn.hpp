// The desktop portal's screen cast for tests, on a private bus of its own, answering as the
// portals of the big desktops do: it knows no restore token, so every Start shows its dialog, and
// the dialog is cancelled (response 1) or left open until the client closes the request
// (Request.Close). A token the test had it share (`share`) is restored at once instead: Start
// shares that PipeWire node, and OpenPipeWireRemote hands the remote given with it. It also offers
// the host registry (org.freedesktop.host.portal.Registry) and notes who registered as which
// desktop entry. Like a desktop busy with its dialog, it may answer the Closes only once `lateClose`
// has passed since the first, answering nothing else meanwhile. Every wait is bounded.
#pragma once

#include "Platform/VirtualCamera/UniqueFd.hpp"
#include "PrivateBus.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::fakes {

class PortalScreenCastStandIn {
public:
    enum class Dialog { cancelled, leftOpen };

    explicit PortalScreenCastStandIn(Dialog dialog, std::chrono::milliseconds lateClose = {});
    ~PortalScreenCastStandIn();
    PortalScreenCastStandIn(const PortalScreenCastStandIn&) = delete;
    PortalScreenCastStandIn& operator=(const PortalScreenCastStandIn&) = delete;

    [[nodiscard]] std::string busAddress() const;
    // A SelectSources offering `token` makes the following Start share `node` (with `token` to
    // restore it again) without a dialog, read through `remote`.
    void share(const std::string& token, std::uint32_t node, UniqueFd remote);
    // How often its dialog was shown.
    [[nodiscard]] int dialogs() const;
    // The restore token of each SelectSources, "" for none, in order.
    [[nodiscard]] std::vector<std::string> offeredTokens() const;
    // The requests and the sessions their client closed, in order.
    [[nodiscard]] std::vector<std::string> closedRequests() const;
    [[nodiscard]] std::vector<std::string> closedSessions() const;
    // "<desktop entry> <bus name>" for each Register, in order.
    [[nodiscard]] std::vector<std::string> registrations() const;
    // The bus name of each SelectSources' caller, in order.
    [[nodiscard]] std::vector<std::string> callers() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::fakes
