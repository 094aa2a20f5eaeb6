#include "OstrelCameraKit/CameraDefinition.hpp"

#include <cmath>

namespace ostrel {

static char upper(char letter)
{
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool CameraDefinition::isDeviceID(std::string_view uniqueID)
{
    if (uniqueID.size() != deviceID.size())
        return false;
    for (std::size_t index = 0; index < uniqueID.size(); ++index) {
        if (upper(uniqueID[index]) != deviceID[index])
            return false;
    }
    return true;
}

bool CameraDefinition::shouldShowIdle(std::optional<double> lastSinkFrame, double now)
{
    if (!lastSinkFrame || !std::isfinite(*lastSinkFrame) || !std::isfinite(now))
        return true;
    if (now < *lastSinkFrame)
        return true;
    return now - *lastSinkFrame >= 1.0;
}

} // namespace ostrel
