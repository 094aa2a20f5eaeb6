#include "Capture/SecondCameraIdentity.hpp"

#include "Support/Text.hpp"

namespace ostrel {

SecondCameraIdentity::SecondCameraIdentity(std::string cameraID, std::uint64_t epoch)
    : m_cameraID(std::move(cameraID))
    , m_epoch(epoch)
{
}

void SecondCameraIdentity::bind(std::string_view label)
{
    std::string cut = trimmed(label);
    std::lock_guard lock(m_gate);
    m_label = cut.empty() ? std::string("Second camera") : std::move(cut);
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
