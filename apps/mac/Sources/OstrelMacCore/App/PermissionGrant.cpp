/*
 * Decides what the permissions page offers for each row and for the page as a whole. action maps a
 * permission id and its state to a kind of step and, where one applies, a settings address;
 * buttonTitle words that step. The footer functions scan the same rows, so the page's button and
 * note follow from the row states and nothing is stored between calls.
 */
#include "App/PermissionGrant.hpp"

#include <algorithm>

namespace ostrel {

namespace {

// Unsupported counts as settled because there is nothing left to grant; otherwise such a row would
// keep needsGrant true for good.
bool settled(ConsentMark mark)
{
    return mark == ConsentMark::granted || mark == ConsentMark::unsupported;
}

} // namespace

PermissionGrant::Action PermissionGrant::action(std::string_view id, ConsentMark state)
{
    switch (state) {
    case ConsentMark::denied:
    case ConsentMark::restricted: return {Action::Kind::settings, settingsURL(id)};
    case ConsentMark::notDetermined:
        // These two ids carry the settings address along with the prompt; the others, such as
        // "camera", get the prompt alone and an empty address.
        if (id == "screen" || id == "input")
            return {Action::Kind::promptThenSettings, settingsURL(id)};
        return {Action::Kind::prompt, {}};
    case ConsentMark::granted:
    case ConsentMark::unsupported: return {};
    }
    return {};
}

// Both prompting kinds share one title, so the button does not tell whether settings may follow.
std::optional<std::string> PermissionGrant::buttonTitle(const Action& action)
{
    switch (action.kind) {
    case Action::Kind::settings: return std::string(openSettings);
    case Action::Kind::promptThenSettings:
    case Action::Kind::prompt: return std::string(allow);
    case Action::Kind::none: return std::nullopt;
    }
    return std::nullopt;
}

std::string PermissionGrant::settingsURL(std::string_view id)
{
    // An id matched by no branch keeps this general anchor, so the address is still complete.
    std::string_view anchor = "Privacy";
    if (id == "screen")
        anchor = "Privacy_ScreenCapture";
    else if (id == "camera")
        anchor = "Privacy_Camera";
    else if (id == "microphone")
        anchor = "Privacy_Microphone";
    else if (id == "accessibility")
        anchor = "Privacy_Accessibility";
    else if (id == "input")
        anchor = "Privacy_ListenEvent";
    return std::string(privacyPane) + std::string(anchor);
}

bool PermissionGrant::needsGrant(const std::vector<PermissionRow>& rows)
{
    // An empty list needs no grant, so footerTitle then gives the check-again text.
    return std::any_of(rows.begin(), rows.end(), [](const PermissionRow& row) { return !settled(row.state); });
}

std::string PermissionGrant::footerTitle(const std::vector<PermissionRow>& rows)
{
    return std::string(needsGrant(rows) ? grantButton : checkAgain);
}

std::string_view PermissionGrant::footer(const std::vector<PermissionRow>& rows)
{
    // Asking through action and buttonTitle keeps the note in step with the row buttons. Denied
    // and restricted rows count; an undetermined "screen" row does not, since its kind is
    // promptThenSettings and its button uses the allow title.
    const bool offered = std::any_of(rows.begin(), rows.end(), [](const PermissionRow& row) {
        return buttonTitle(action(row.id, row.state)) == std::optional<std::string>(openSettings);
    });
    return offered ? footerNote : unchangedNote;
}

// Linux applies every grant at once: the desktop shares a screen and binds keys when it is asked,
// and device access holds from the next open. No row waits for the studio to start again.
bool PermissionGrant::needsRelaunch(std::string_view)
{
    return false;
}

bool PermissionGrant::needsRelaunch(const std::vector<PermissionRow>&)
{
    return false;
}

} // namespace ostrel
