#include "App/SettingsDesk.hpp"

namespace ostrel {

std::vector<PermissionRow> SettingsDesk::permissionRows(ConsentMark screen, ConsentMark camera,
    ConsentMark microphone, ConsentMark accessibility, ConsentMark input)
{
    return {
        {"screen", "Screen Recording", screen, false},
        {"camera", "Camera", camera, camera == ConsentMark::notDetermined},
        {"microphone", "Microphone", microphone, microphone == ConsentMark::notDetermined},
        {"accessibility", "Accessibility", accessibility, false},
        {"input", "Input Monitoring", input, false},
    };
}

ConsentMark SettingsDesk::inputMark(std::uint32_t access)
{
    if (access == 0)
        return ConsentMark::granted;
    if (access == 1)
        return ConsentMark::denied;
    return ConsentMark::notDetermined;
}

} // namespace ostrel
