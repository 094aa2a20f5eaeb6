/*
 * Keeps one page per attached window; attach must come before show, and detach forgets the page.
 */
#include "App/WindowPages.hpp"

namespace ostrel {

bool WindowPages::attach(const std::string& id)
{
    return pages.try_emplace(id, Page{}).second;
}

void WindowPages::detach(const std::string& id)
{
    pages.erase(id);
}

WindowPages::Page WindowPages::page(const std::string& id) const
{
    const auto found = pages.find(id);
    return found == pages.end() ? Page{} : found->second;
}

void WindowPages::show(ShellSection section, const std::string& window, bool reviewing)
{
    // Looking up with find, not operator[], keeps a late call from re-creating a detached window's
    // entry.
    const auto found = pages.find(window);
    if (found == pages.end())
        return;
    found->second = Page{section, reviewing};
}

} // namespace ostrel
