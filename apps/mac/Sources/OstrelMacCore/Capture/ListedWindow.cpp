/*
 * Builds the name shown for a window from its trimmed title and application name, so a title of
 * only spaces counts as none.
 */
#include "Capture/ListedWindow.hpp"

#include "Support/Text.hpp"

namespace ostrel {

std::string ListedWindow::label() const
{
    const std::string trimmedTitle = trimmed(title);
    const std::string trimmedApp = trimmed(appName);
    if (!trimmedTitle.empty() && !trimmedApp.empty())
        return trimmedApp + " \u00B7 " + trimmedTitle;
    if (!trimmedTitle.empty())
        return trimmedTitle;
    if (!trimmedApp.empty())
        return trimmedApp;
    return "Window";
}

} // namespace ostrel
