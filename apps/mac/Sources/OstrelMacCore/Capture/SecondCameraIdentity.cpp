/*
 * Joins a camera id and epoch fixed at construction with a label added later, under one lock, so a
 * frame handler gets either nothing or a complete identity.
 */
#include "Capture/SecondCameraIdentity.hpp"

#include "Support/Text.hpp"

namespace ostrel {

SecondCameraIdentity::SecondCameraIdentity(std::string cameraID, std::uint64_t epoch)
    : m_cameraID(std::move(cameraID))
    , m_epoch(epoch)
{
}

std::string SecondCameraIdentity::labelFor(std::string_view name)
{
    std::string cut = trimmed(name);
    return cut.empty() ? std::string("Second camera") : cut;
}

void SecondCameraIdentity::bind(std::string_view label)
{
    // Trimmed before the lock is taken, which keeps the hold short for frames being delivered.
    std::string named = labelFor(label);
    std::lock_guard lock(m_gate);
    m_label = std::move(named);
    m_bound = true;
}

std::optional<SecondCameraIdentity::Current> SecondCameraIdentity::current() const
{
    std::lock_guard lock(m_gate);
    if (!m_bound)
        return std::nullopt;
    return Current {m_cameraID, m_epoch, m_label};
}

} // namespace ostrel
