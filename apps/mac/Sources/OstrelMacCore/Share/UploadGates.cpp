/*
 * Holds the upload side's shared mutex and three in-memory registers keyed by row id, each a
 * single object made on its first `shared()` call, which C++ runs once even when threads race.
 * Entries go in with `mark` and stay until `clear` or `unmark` takes them out. Each operation
 * locks for itself alone, so a `contains` followed by a `mark` is two steps and another thread can
 * get in between.
 */
#include "Share/UploadGates.hpp"

#include "Support/Text.hpp"

namespace ostrel {

// One form for marking, unmarking and looking up; without it an address typed with other capitals
// would count as a new recipient.
static std::string normalizedRecipient(std::string_view recipient)
{
    return lowercased(trimmed(recipient));
}

std::mutex& UploadFileLock::shared()
{
    static std::mutex lock;
    return lock;
}

UploadCancelGate& UploadCancelGate::shared()
{
    static UploadCancelGate gate;
    return gate;
}

void UploadCancelGate::mark(std::string_view id)
{
    const std::scoped_lock lock(m_mutex);
    m_ids.emplace(id);
}

void UploadCancelGate::clear(std::string_view id)
{
    const std::scoped_lock lock(m_mutex);
    // Found first and erased by iterator: the transparent comparer lets `find` take the view
    // without building a string, while erasing by view needs C++23.
    if (const auto found = m_ids.find(id); found != m_ids.end())
        m_ids.erase(found);
}

bool UploadCancelGate::contains(std::string_view id) const
{
    const std::scoped_lock lock(m_mutex);
    return m_ids.contains(id);
}

UploadDirectGate& UploadDirectGate::shared()
{
    static UploadDirectGate gate;
    return gate;
}

void UploadDirectGate::mark(std::string_view id)
{
    if (id.empty())
        return;
    const std::scoped_lock lock(m_mutex);
    m_ids.emplace(id);
}

void UploadDirectGate::clear(std::string_view id)
{
    const std::scoped_lock lock(m_mutex);
    if (const auto found = m_ids.find(id); found != m_ids.end())
        m_ids.erase(found);
}

bool UploadDirectGate::contains(std::string_view id) const
{
    if (id.empty())
        return false;
    const std::scoped_lock lock(m_mutex);
    return m_ids.contains(id);
}

UploadEmailGate& UploadEmailGate::shared()
{
    static UploadEmailGate gate;
    return gate;
}

void UploadEmailGate::mark(std::string_view id, std::string_view recipient)
{
    const auto normalized = normalizedRecipient(recipient);
    if (id.empty() || normalized.empty())
        return;
    const std::scoped_lock lock(m_mutex);
    auto found = m_sent.find(id);
    if (found == m_sent.end())
        found = m_sent.emplace(std::string(id), std::set<std::string> {}).first;
    found->second.insert(normalized);
}

void UploadEmailGate::unmark(std::string_view id, std::string_view recipient)
{
    const auto normalized = normalizedRecipient(recipient);
    if (id.empty() || normalized.empty())
        return;
    const std::scoped_lock lock(m_mutex);
    const auto found = m_sent.find(id);
    if (found == m_sent.end())
        return;
    found->second.erase(normalized);
    if (found->second.empty())
        m_sent.erase(found);
}

void UploadEmailGate::clear(std::string_view id)
{
    if (id.empty())
        return;
    const std::scoped_lock lock(m_mutex);
    if (const auto found = m_sent.find(id); found != m_sent.end())
        m_sent.erase(found);
}

bool UploadEmailGate::contains(std::string_view id, std::string_view recipient) const
{
    // The id needs no check of its own here: `mark` refuses an empty one, so the lookup finds
    // nothing for it.
    const auto normalized = normalizedRecipient(recipient);
    if (normalized.empty())
        return false;
    const std::scoped_lock lock(m_mutex);
    const auto found = m_sent.find(id);
    return found != m_sent.end() && found->second.contains(normalized);
}

} // namespace ostrel
