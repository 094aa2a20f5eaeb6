/*
 * Maps each install state to the sentence shown for it. Most sentences are fixed; a restart picks
 * one by the removing flag, and a failure carries its own text, so these two are built through the
 * named functions rather than from a bare kind.
 */
#include "VirtualCamera/VirtualCameraInstallState.hpp"

namespace ostrel {

VirtualCameraInstallState VirtualCameraInstallState::restartRequired(bool removing)
{
    VirtualCameraInstallState state(Kind::restartRequired);
    state.m_removing = removing;
    return state;
}

// Takes the finished sentence as it is, while failure() puts the fixed opening in front of a
// reason.
VirtualCameraInstallState VirtualCameraInstallState::failed(std::string sentence)
{
    VirtualCameraInstallState state(Kind::failed);
    state.m_sentence = std::move(sentence);
    return state;
}

VirtualCameraInstallState VirtualCameraInstallState::failure(std::string_view reason)
{
    if (reason.empty())
        return failed("Ostrel Camera could not be installed. Try again.");
    return failed("Ostrel Camera could not be installed. " + std::string(reason));
}

std::string VirtualCameraInstallState::text() const
{
    switch (m_kind) {
    case Kind::notBundled: return "This build of Ostrel does not include Ostrel Camera.";
    case Kind::notInstalled: return "Install Ostrel Camera to use the program picture in call apps.";
    case Kind::installing: return "Installing Ostrel Camera for this user.";
    case Kind::updating: return "Updating Ostrel Camera\u2026";
    case Kind::needsApproval:
        return "Load v4l2loopback with the card label \u201cOstrel Camera\u201d so call apps can see it (see the README).";
    case Kind::installed: return "Ostrel Camera is installed. Choose it in your call app.";
    case Kind::needsAppInApplications: return "Move Ostrel out of the temporary folder, then try again.";
    case Kind::removing: return "Removing Ostrel Camera.";
    case Kind::restartRequired:
        return m_removing ? "Log out and back in to finish removing Ostrel Camera."
                          : "Log out and back in to finish installing Ostrel Camera.";
    case Kind::failed: return m_sentence;
    }
    // Reached only by a value outside the enumeration, as the switch returns for every named kind.
    return "";
}

// Waiting for the device is not busy, so a removal can still be requested then; the installer
// tracks the open activation separately.
bool VirtualCameraInstallState::busy() const
{
    return m_kind == Kind::installing || m_kind == Kind::updating || m_kind == Kind::removing;
}

} // namespace ostrel
