/*
 * Fixes the two ids at construction and takes the labels later through bind(), which may come from
 * another thread than the readers. The mutex covers the labels and the bound flag; the ids are
 * const and need no lock.
 */
#include "Capture/CameraMicIdentity.hpp"

#include "Support/Text.hpp"

namespace ostrel {

namespace {

std::string label(std::string_view name, const char* fallback)
{
    std::string cut = trimmed(name);
    return cut.empty() ? std::string(fallback) : cut;
}

} // namespace

CameraMicIdentity::CameraMicIdentity(const std::optional<std::string>& preferredCameraID,
    const std::optional<std::string>& preferredMicrophoneID)
    : m_cameraID(deviceID(preferredCameraID))
    , m_microphoneID(deviceID(preferredMicrophoneID))
{
}

std::string CameraMicIdentity::deviceID(const std::optional<std::string>& preferred)
{
    if (!preferred)
        return "default";
    std::string cut = trimmed(*preferred);
    return cut.empty() ? std::string("default") : cut;
}

void CameraMicIdentity::bind(std::string_view cameraLabel, std::string_view microphoneLabel)
{
    std::lock_guard lock(m_gate);
    m_cameraLabel = label(cameraLabel, "Camera");
    m_microphoneLabel = label(microphoneLabel, "Microphone");
    m_bound = true;
}

std::optional<CameraMicIdentity::Current> CameraMicIdentity::current() const
{
    std::lock_guard lock(m_gate);
    if (!m_bound)
        return std::nullopt;
    // Returned as copies made under the lock, so a caller can go on using them after a later
    // bind() without seeing one old label and one new.
    return Current {m_cameraID, m_cameraLabel, m_microphoneID, m_microphoneLabel};
}

} // namespace ostrel
