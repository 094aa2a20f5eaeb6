/*
 * Keeps settable values behind one mutex, so a test can change them while another thread reads.
 * The getters return copies, so no caller holds a reference into the guarded state.
 */
#include "Platform/InputState/FakeInputState.hpp"

namespace ostrel {

std::optional<PointerState> FakeInputState::pointer()
{
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

// Each call counts once, whatever the number of keysyms, even none. The result has one entry per
// keysym in the order asked, duplicates included.
std::vector<bool> FakeInputState::keysDown(const std::vector<std::uint32_t>& keysyms)
{
    std::lock_guard lock(m_mutex);
    ++m_keyReads;
    std::vector<bool> down;
    for (std::uint32_t keysym : keysyms)
        down.push_back(m_keys.contains(keysym));
    return down;
}

std::vector<DisplayState> FakeInputState::displays()
{
    std::lock_guard lock(m_mutex);
    return m_displays;
}

void FakeInputState::setPointer(std::optional<PointerState> pointer)
{
    std::lock_guard lock(m_mutex);
    m_pointer = pointer;
}

void FakeInputState::setKeysDown(std::set<std::uint32_t> keysyms)
{
    std::lock_guard lock(m_mutex);
    m_keys = std::move(keysyms);
}

void FakeInputState::setDisplays(std::vector<DisplayState> displays)
{
    std::lock_guard lock(m_mutex);
    m_displays = std::move(displays);
}

int FakeInputState::keyReads() const
{
    std::lock_guard lock(m_mutex);
    return m_keyReads;
}

} // namespace ostrel
