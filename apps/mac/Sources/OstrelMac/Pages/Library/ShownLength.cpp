/*
 * Keeps one counted length per path and a total that equals the sum of those lengths, so a single
 * change costs one map lookup and not a walk over the takes. A new run of takes goes through
 * show(), which recounts if the set differs, or through follow(), which applies only the
 * differences; arrived() then swaps in lengths as they are read. Each change to the map has to
 * change the total with it.
 */
#include "Pages/Library/ShownLength.hpp"

#include "Kit/TakeThumbs.hpp"

#include <algorithm>
#include <optional>

namespace ostrel {

void ShownLength::show(const std::shared_ptr<const ShownTakes>& shown, TakeThumbs& thumbs)
{
    if (!shown || shown == m_shown.lock())
        return;
    // Remembered even when the set proves to be the same, because follow() compares its `before`
    // with this run.
    m_shown = shown;
    const std::vector<const LibraryTake*>& takes = shown->takes;
    // With distinct paths, equal counts and every path already held mean the same set, whatever
    // the order.
    const bool same = takes.size() == m_lengths.size()
        && std::all_of(takes.begin(), takes.end(), [this](const LibraryTake* take) { return m_lengths.count(take->path); });
    if (same)
        return;
    m_lengths.clear();
    m_lengths.reserve(takes.size());
    m_totalMs = 0;
    std::vector<std::string> unread;
    for (const LibraryTake* take : takes) {
        const std::optional<std::uint64_t> held = thumbs.heldLengthMs(take->path);
        if (!held)
            unread.push_back(take->path);
        // emplace() refuses a path already in the map, so a repeated path adds its length once.
        if (m_lengths.emplace(take->path, held.value_or(0)).second)
            m_totalMs += held.value_or(0);
    }
    // One pass for all of them, in the order shown; it replaces the pass of the takes shown before.
    thumbs.readLengths(unread);
}

void ShownLength::follow(const std::shared_ptr<const ShownTakes>& before, const std::shared_ptr<const ShownTakes>& shown,
    const std::vector<std::string>& gone, const std::vector<std::string>& came, TakeThumbs& thumbs)
{
    if (!before || !shown || before != m_shown.lock())
        return;
    m_shown = shown;
    for (const std::string& path : gone) {
        if (const auto found = m_lengths.find(path); found != m_lengths.end()) {
            m_totalMs -= found->second;
            m_lengths.erase(found);
        }
    }
    for (const std::string& path : came) {
        // A length not known yet is held as 0, and arrived() replaces it later.
        const std::uint64_t ms = thumbs.lengthMs(path).value_or(0);
        if (m_lengths.emplace(path, ms).second)
            m_totalMs += ms;
    }
}

bool ShownLength::arrived(const std::string& path, TakeThumbs& thumbs)
{
    const auto found = m_lengths.find(path);
    if (found == m_lengths.end())
        return false;
    const std::uint64_t ms = thumbs.heldLengthMs(path).value_or(0);
    if (ms == found->second)
        return false;
    // The old length is part of the total, so taking it off first can't go below zero. A total of
    // 9000 with this take held as 0 becomes 13000 when 4000 arrives.
    m_totalMs = m_totalMs - found->second + ms;
    found->second = ms;
    return true;
}

} // namespace ostrel
