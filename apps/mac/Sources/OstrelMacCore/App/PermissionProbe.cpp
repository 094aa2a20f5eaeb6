#include "App/PermissionProbe.hpp"

#include "App/SettingsDesk.hpp"
#include "Platform/Permissions/Permissions.hpp"

namespace ostrel {

namespace {

ConsentMark mark(AccessState state)
{
    switch (state) {
    case AccessState::granted: return ConsentMark::granted;
    case AccessState::denied: return ConsentMark::denied;
    case AccessState::notDetermined: return ConsentMark::notDetermined;
    case AccessState::unsupported: return ConsentMark::unsupported;
    }
    return ConsentMark::unsupported;
}

} // namespace

std::vector<PermissionRow> PermissionProbe::rows(Permissions& permissions, bool hotKeysLimited)
{
    const AccessStates states = permissions.states();
    return SettingsDesk::permissionRows(mark(states.screen), mark(states.camera), mark(states.microphone),
        mark(states.accessibility), hotKeysLimited ? ConsentMark::unsupported : mark(states.input));
}

} // namespace ostrel
