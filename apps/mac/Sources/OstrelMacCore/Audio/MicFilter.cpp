#include "Audio/MicFilter.hpp"

namespace ostrel {

bool MicFilter::enabled() const
{
    std::lock_guard lock(m_mutex);
    return m_on;
}

std::string MicFilter::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

void MicFilter::setEnabled(bool on)
{
    std::lock_guard lock(m_mutex);
    if (on == m_on)
        return;
    m_on = on;
    m_problem.clear();
}

} // namespace ostrel
