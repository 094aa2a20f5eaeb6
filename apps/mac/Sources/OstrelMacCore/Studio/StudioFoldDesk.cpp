/*
 * Holds the fold map in memory, answers questions from it, and tells the observer when a new map
 * differs from the held one.
 */
#include "Studio/StudioFoldDesk.hpp"

namespace ostrel {

StudioFoldDesk::StudioFoldDesk(UserDefaults& defaults)
    : m_defaults(defaults)
    , m_stored(StudioFolds::load(defaults))
{
}

void StudioFoldDesk::setStored(StudioFoldMap stored)
{
    if (stored == m_stored)
        return;
    m_stored = std::move(stored);
    if (m_onChange)
        m_onChange();
}

bool StudioFoldDesk::isOpen(StudioFold fold) const
{
    return StudioFolds::isOpen(fold, m_stored);
}

void StudioFoldDesk::set(StudioFold fold, bool open)
{
    // The observer runs inside this call, before the map is written to the defaults.
    setStored(StudioFolds::set(fold, open, m_stored));
    StudioFolds::save(m_stored, m_defaults);
}

} // namespace ostrel
