/*
 * Turns the platform's access states into the settings page's rows and the sentences that stand in
 * for a row's usual detail. `read` asks for the states once and derives the rows and the optional
 * details from that one answer, so they describe the same moment. `mark` translates a single
 * state, and `clicksDetail` words the reason clicks are missing.
 */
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

PermissionReading PermissionProbe::read(Permissions& permissions, bool hotKeysLimited)
{
    const AccessStates states = permissions.states();
    PermissionReading reading;
    // Limited hot keys outrank even a granted state. With `hotKeysLimited` true and the input
    // granted, the row reads unsupported and `keysDetail` below stays empty, because it tests this
    // value and not the platform's.
    const ConsentMark input = hotKeysLimited && !states.desktopUnanswered ? ConsentMark::unsupported : mark(states.input);
    reading.rows = SettingsDesk::permissionRows(mark(states.screen), mark(states.camera), mark(states.microphone),
        mark(states.accessibility), input);
    if (states.clicks)
        reading.clicksDetail = clicksDetail(*states.clicks);
    if (states.desktopUnanswered)
        reading.desktopDetail = std::string(desktopUnansweredDetail);
    // Only a Wayland desktop reports where clicks would come from; there the keys are its own.
    if (states.clicks && input == ConsentMark::granted)
        reading.keysDetail = std::string(desktopKeysDetail);
    return reading;
}

std::string PermissionProbe::clicksDetail(const ClickSources& clicks)
{
    // At most two lines of a settings row.
    const std::string missing = "Clicks are not recorded: the desktop gives no pointer position";
    switch (clicks.buttons) {
    case ClickSources::Buttons::readable:
        return missing + "; the pointer's buttons can be read.";
    case ClickSources::Buttons::absent:
        return missing + ", and Ostrel finds no pointer device.";
    case ClickSources::Buttons::unreadable:
        // An empty name would leave a hole in the sentence and in the command, so it takes the
        // plain wording, as root does.
        if (clicks.group.empty() || clicks.group == "root")
            return missing + ", and Ostrel may not read the pointer devices.";
        return missing + ", and only the " + clicks.group + " group may read the pointer devices (sudo usermod -aG "
            + clicks.group + " $USER, then sign in again).";
    }
    return missing + ".";
}

} // namespace ostrel
