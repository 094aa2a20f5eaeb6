#include "Controllers/WindowRegistry.hpp"

#include "Capture/SourceBoard.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Studio/CameraMirrorStore.hpp"

namespace ostrel {

WindowRegistry::WindowRegistry(const MainDisplay& mainDisplay, QObject* parent)
    : StudioConcern(parent)
    , m_mainDisplay(mainDisplay)
{
}

std::uint32_t WindowRegistry::mainDisplay() const
{
    return m_mainDisplay.id();
}

std::uint32_t WindowRegistry::studioDisplayID() const
{
    const auto studio = current();
    if (!studio)
        return 1;
    return CameraMirrorStore::displayID(studio->sources->picture(), studio->sources->displays(), mainDisplay());
}

std::set<std::string> WindowRegistry::ids() const
{
    std::set<std::string> ids;
    for (const auto& [id, studio] : m_windows)
        ids.insert(id);
    return ids;
}

bool WindowRegistry::isFocused(const std::string& id) const
{
    return m_focus.focused && *m_focus.focused == id;
}

std::optional<WindowStudio> WindowRegistry::window(const std::string& id) const
{
    const auto found = m_windows.find(id);
    if (found == m_windows.end())
        return std::nullopt;
    return found->second;
}

std::optional<WindowStudio> WindowRegistry::current() const
{
    if (!m_focus.focused)
        return std::nullopt;
    return window(*m_focus.focused);
}

std::optional<std::string> WindowRegistry::windowOf(const DisplayPreview& preview) const
{
    for (const auto& [id, studio] : m_windows) {
        if (studio.preview.get() == &preview)
            return id;
    }
    return std::nullopt;
}

ShellSection WindowRegistry::focusedSection() const
{
    if (!m_focus.focused)
        return ShellSection::studio;
    return section(*m_focus.focused);
}

bool WindowRegistry::attach(const std::string& id, const WindowStudio& studio, ShellSection firstPage)
{
    m_windows[id] = studio;
    emit changed();
    if (m_pages.attach(id)) {
        m_pages.show(firstPage, id, /*reviewing=*/false);
        emit changed();
    }
    if (!m_focus.attach(id))
        return false;
    emit changed();
    return true;
}

bool WindowRegistry::focus(const std::string& id)
{
    return m_focus.focus(id);
}

void WindowRegistry::detach(const std::string& id)
{
    m_windows.erase(id);
    m_pages.detach(id);
    (void)m_focus.detach(id);
}

void WindowRegistry::show(ShellSection section, const std::string& window, bool reviewing)
{
    const WindowPages before = m_pages;
    m_pages.show(section, window, reviewing);
    if (m_pages != before)
        emit changed();
}

} // namespace ostrel
