#include "Takes/EditorWatch.hpp"

namespace ostrel {

EditorWatch& EditorWatch::shared()
{
    static EditorWatch watch;
    return watch;
}

void EditorWatch::show(const std::string& window, const std::string& path)
{
    const std::scoped_lock lock(m_mutex);
    m_takes[window] = path;
}

void EditorWatch::close(const std::string& window)
{
    const std::scoped_lock lock(m_mutex);
    m_takes.erase(window);
}

std::set<std::string> EditorWatch::paths() const
{
    const std::scoped_lock lock(m_mutex);
    std::set<std::string> result;
    for (const auto& [window, path] : m_takes)
        result.insert(path);
    return result;
}

} // namespace ostrel
