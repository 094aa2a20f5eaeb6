// The desktop portal's screen cast for tests, on a private bus of its own, answering as the
// portals of the big desktops do: it knows no restore token, so every Start shows its dialog, and
// the dialog is cancelled (response 1) or left open until the client closes the request
// (Request.Close). It also offers the host registry (org.freedesktop.host.portal.Registry) and
// notes who registered as which desktop entry. Like a desktop busy with its dialog, it may answer
// a Close only after `lateClose`, answering nothing else meanwhile. Every wait is bounded.
#pragma once

#include "PrivateBus.hpp"

#include <chrono>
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
