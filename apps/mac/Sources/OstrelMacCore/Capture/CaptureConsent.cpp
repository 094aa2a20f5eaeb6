/*
 * Reduces the permission states of camera and microphone to one authorization status and answers
 * from it whether a capture may start. prepare() reads the status once, and a second time only
 * when the first answer was not determined.
 */
#include "Capture/CaptureConsent.hpp"

namespace ostrel {

namespace {

AuthorizationStatus read(CaptureMedia media, Permissions& permissions)
{
    const AccessStates states = permissions.states();
    switch (media) {
    case CaptureMedia::video:
        return CaptureConsent::status(states.camera);
    case CaptureMedia::audio:
        return CaptureConsent::status(states.microphone);
    }
    // Reached only by a value outside the enumerators; denying keeps mayStart() false for it.
    return AuthorizationStatus::denied;
}

} // namespace

AuthorizationStatus CaptureConsent::prepare(CaptureMedia media, Permissions& permissions)
{
    const AuthorizationStatus first = read(media, permissions);
    if (!needsPrompt(first))
        return first;
    // May still be not determined, which mayStart() refuses just like a denial.
    return read(media, permissions);
}

AuthorizationStatus CaptureConsent::status(AccessState state)
{
    switch (state) {
    case AccessState::granted:
    case AccessState::unsupported:
        return AuthorizationStatus::authorized;
    case AccessState::denied:
        return AuthorizationStatus::denied;
    case AccessState::notDetermined:
        return AuthorizationStatus::notDetermined;
    }
    return AuthorizationStatus::denied;
}

bool CaptureConsent::mayStart(AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized;
}

bool CaptureConsent::needsPrompt(AuthorizationStatus status)
{
    return status == AuthorizationStatus::notDetermined;
}

bool CaptureConsent::stillWanted(bool stopRequested, bool cancelled)
{
    return !stopRequested && !cancelled;
}

} // namespace ostrel
