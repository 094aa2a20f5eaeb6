/*
 * Keeps one table from token to path behind a mutex. replace() prepares its text before locking;
 * paths() copies the values into a set, so two tokens on one path give one entry, and clearing one
 * leaves the other's hold.
 */
#include "Takes/EditorWatch.hpp"

#include "Support/Text.hpp"

#include <filesystem>

namespace ostrel {

EditorWatch& EditorWatch::shared()
{
    static EditorWatch watch;
    return watch;
}

void EditorWatch::replace(const std::string& token, const std::optional<std::string>& path)
{
    const auto text = path ? trimmed(*path) : std::string();
    const auto held = text.empty() ? text : std::filesystem::path(text).lexically_normal().string();
    const std::scoped_lock lock(m_mutex);
    if (held.empty())
        m_held.erase(token);
    else
        m_held[token] = held;
}

std::set<std::string> EditorWatch::paths() const
{
    const std::scoped_lock lock(m_mutex);
    std::set<std::string> result;
    for (const auto& [token, path] : m_held)
        result.insert(path);
    return result;
}

} // namespace ostrel
