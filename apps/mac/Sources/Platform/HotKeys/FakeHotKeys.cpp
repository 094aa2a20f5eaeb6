/*
 * Keeps hot keys in memory: hold() replaces the whole set of held chords, and press() looks a
 * chord up and passes its id to the handler on the calling thread. The limit and the desktop
 * triggers just return what was set. One mutex guards the state and is free again while the
 * handler runs.
 */
#include "Platform/HotKeys/FakeHotKeys.hpp"

#include <algorithm>

namespace ostrel {

std::vector<std::optional<std::uint32_t>> FakeHotKeys::hold(const std::vector<HotKeyAction>& actions)
{
    std::lock_guard lock(m_mutex);
    m_chords.clear();
    std::vector<std::optional<std::uint32_t>> ids;
    for (const HotKeyAction& action : actions) {
        ++m_registrations;
        if (std::find(m_refused.begin(), m_refused.end(), action.chord) != m_refused.end()) {
            // The empty slot keeps the results in line with the actions: three actions with the
            // second refused give an id, none, an id, and count as three registrations.
            ids.emplace_back();
            continue;
        }
        // The counter runs on across calls, so an id from an earlier hold() does not match a newly
        // held chord.
        const std::uint32_t id = m_nextID++;
        m_chords.emplace(id, action.chord);
        ids.emplace_back(id);
    }
    return ids;
}

std::optional<std::string> FakeHotKeys::limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

void FakeHotKeys::setLimit(std::optional<std::string> limit)
{
    std::lock_guard lock(m_mutex);
    m_limit = std::move(limit);
}

void FakeHotKeys::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

// Takes effect at the next hold(); a chord already held stays held.
void FakeHotKeys::refuse(const HotKeyChord& chord)
{
    std::lock_guard lock(m_mutex);
    m_refused.push_back(chord);
}

bool FakeHotKeys::press(const HotKeyChord& chord)
{
    Handler handler;
    std::optional<std::uint32_t> hit;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, held] : m_chords) {
            if (held == chord)
                hit = id;
        }
        handler = m_handler;
    }
    if (!hit || !handler)
        return false;
    handler(*hit);
    return true;
}

std::vector<HotKeyChord> FakeHotKeys::registered() const
{
    std::lock_guard lock(m_mutex);
    std::vector<HotKeyChord> chords;
    for (const auto& [id, chord] : m_chords)
        chords.push_back(chord);
    return chords;
}

int FakeHotKeys::registrations() const
{
    std::lock_guard lock(m_mutex);
    return m_registrations;
}

std::map<std::string, std::string> FakeHotKeys::desktopTriggers() const
{
    const std::lock_guard lock(m_mutex);
    return m_triggers;
}

void FakeHotKeys::setDesktopTriggers(std::map<std::string, std::string> triggers)
{
    const std::lock_guard lock(m_mutex);
    m_triggers = std::move(triggers);
}

} // namespace ostrel
