/*
 * Lets windows catch up with takes that another window moved. Publishing filters the moves, adds
 * them as one notice to the process-wide store and then posts the notice's id. Readers either take
 * the pending notices and run their held paths through LibraryWindowPaths::following, or give a
 * single path to followed. Both rely on the store's oldest-first order, since a later move may
 * start where an earlier one ended.
 */
#include "Library/LibraryFilingBus.hpp"

#include "Support/NotificationCenter.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

void LibraryFilingBus::Store::add(Notice notice)
{
    const std::lock_guard lock(m_mutex);
    m_notices.push_back(std::move(notice));
    // At 65 notices, 65 - 64 = 1 is erased from the front, so the oldest goes first.
    if (m_notices.size() > keptNotices)
        m_notices.erase(m_notices.begin(), m_notices.end() - static_cast<std::ptrdiff_t>(keptNotices));
}

std::optional<std::string> LibraryFilingBus::Store::latestID() const
{
    const std::lock_guard lock(m_mutex);
    if (m_notices.empty())
        return std::nullopt;
    return m_notices.back().id;
}

std::vector<LibraryFilingBus::Notice> LibraryFilingBus::Store::pending(std::string_view token,
    const std::set<std::string>& seen, const std::optional<std::string>& after) const
{
    const std::lock_guard lock(m_mutex);
    auto start = m_notices.begin();
    if (after) {
        // An id that has dropped off the store gives end(), so the loop below does not run and the
        // caller gets the same empty answer as when nothing is new.
        start = std::find_if(m_notices.begin(), m_notices.end(), [&after](const Notice& notice) { return notice.id == *after; });
        if (start != m_notices.end())
            ++start;
    }
    std::vector<Notice> result;
    for (auto notice = start; notice != m_notices.end(); ++notice) {
        if (notice->sender != token && !seen.contains(notice->id))
            result.push_back(*notice);
    }
    return result;
}

// A function-local static is created on first use, and the language makes that creation safe when
// several threads arrive together.
static LibraryFilingBus::Store& store()
{
    static LibraryFilingBus::Store processStore;
    return processStore;
}

std::optional<LibraryFilingBus::Notice> LibraryFilingBus::publish(std::string_view sender,
    const std::vector<TakeLayout::Move>& moves, NotificationCenter& center)
{
    std::vector<TakeLayout::Move> kept;
    for (const auto& move : moves) {
        if (move.status == "moved" && !move.from.empty() && !move.to.empty() && move.from != move.to)
            kept.push_back(move);
    }
    if (kept.empty())
        return std::nullopt;
    Notice notice{makeUUID(), std::string(sender), std::move(kept)};
    // Stored before the post, so an observer that asks for pending notices as soon as it hears the
    // id already finds this one. The store gets a copy, as the notice is still needed below.
    store().add(notice);
    center.post(std::string(ostrelLibraryFiling), {{"id", notice.id}});
    return notice;
}

std::optional<std::string> LibraryFilingBus::latestID()
{
    return store().latestID();
}

std::vector<LibraryFilingBus::Notice> LibraryFilingBus::pending(std::string_view token, const std::set<std::string>& seen,
    const std::optional<std::string>& after)
{
    return store().pending(token, seen, after);
}

// If notice 1 moves /a/x.mov to /b/x.mov and notice 2 moves that to /c/x.mov, the answer is
// /c/x.mov; the opposite order would stop at /b/x.mov.
std::string LibraryFilingBus::followed(std::string_view path, const std::optional<std::string>& after)
{
    std::string now(path);
    // No page sends under the empty token, so every sender's notices count.
    for (const Notice& notice : store().pending({}, {}, after))
        now = TakeLayout::rewritten(now, notice.moves);
    return now;
}

// Answers a new value and leaves this one unchanged. The picked paths keep their order and number,
// and all three fields go through the same filtered moves.
LibraryWindowPaths LibraryWindowPaths::following(const std::vector<TakeLayout::Move>& moves) const
{
    std::vector<TakeLayout::Move> kept;
    for (const auto& move : moves) {
        if (move.status == "moved" && !move.to.empty())
            kept.push_back(move);
    }
    LibraryWindowPaths result;
    result.opened = TakeLayout::rewritten(opened, kept);
    result.naming = TakeLayout::rewritten(naming, kept);
    for (const auto& path : picked)
        result.picked.push_back(TakeLayout::rewritten(path, kept));
    return result;
}

} // namespace ostrel
