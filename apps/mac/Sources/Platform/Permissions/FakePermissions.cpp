/*
 * Copies the stored states in and out under one mutex, so a reader never sees a half-written set.
 */
#include "Platform/Permissions/FakePermissions.hpp"

namespace ostrel {

AccessStates FakePermissions::states()
{
    std::lock_guard lock(m_mutex);
    return m_states;
}

void FakePermissions::setStates(const AccessStates& states)
{
    std::lock_guard lock(m_mutex);
    m_states = states;
}

} // namespace ostrel
