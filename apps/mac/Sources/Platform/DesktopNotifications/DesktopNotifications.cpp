/*
 * Creates the process-wide notification backend on first use and gives the interface's virtual
 * destructor its one definition.
 */
#include "Platform/DesktopNotifications/DesktopNotifications.hpp"

#include "Platform/DesktopNotifications/FreedesktopNotifications.hpp"

namespace ostrel {

DesktopNotifications::~DesktopNotifications() = default;

DesktopNotifications& DesktopNotifications::standard()
{
    static FreedesktopNotifications notifications;
    return notifications;
}

} // namespace ostrel
