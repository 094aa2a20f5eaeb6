/*
 * Plays the notification server in memory: posting appends to a full log and updates the list of
 * open notifications, which remove() shrinks. Answers and permission results run synchronously on
 * the calling thread, not on a thread of the object's own. One mutex guards the state and is
 * released before a callback runs, so a callback may call back into the object.
 */
#include "Platform/DesktopNotifications/FakeDesktopNotifications.hpp"

#include <algorithm>

namespace ostrel {

void FakeDesktopNotifications::authorize(std::function<void(bool granted)> done)
{
    bool granted = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_authorizations;
        granted = !m_refusing;
    }
    done(granted);
}

void FakeDesktopNotifications::post(DesktopNotification notification)
{
    const std::lock_guard lock(m_mutex);
    // Copied here because the notification itself is moved into the open list below.
    m_posted.push_back(notification);
    // A repeat overwrites its open entry in place: posting a, b, a leaves two open in the order a,
    // b, and three in the log.
    const auto shown = std::find_if(m_open.begin(), m_open.end(),
        [&](const DesktopNotification& open) { return open.identifier == notification.identifier; });
    if (shown != m_open.end())
        *shown = std::move(notification);
    else
        m_open.push_back(std::move(notification));
}

std::vector<DesktopNotification> FakeDesktopNotifications::delivered() const
{
    const std::lock_guard lock(m_mutex);
    return m_open;
}

void FakeDesktopNotifications::remove(const std::vector<std::string>& identifiers)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_open, [&](const DesktopNotification& open) {
        return std::find(identifiers.begin(), identifiers.end(), open.identifier) != identifiers.end();
    });
}

void FakeDesktopNotifications::setResponseHandler(ResponseHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void FakeDesktopNotifications::setRefusing(bool refusing)
{
    const std::lock_guard lock(m_mutex);
    m_refusing = refusing;
}

std::vector<DesktopNotification> FakeDesktopNotifications::posted() const
{
    const std::lock_guard lock(m_mutex);
    return m_posted;
}

int FakeDesktopNotifications::authorizations() const
{
    const std::lock_guard lock(m_mutex);
    return m_authorizations;
}

bool FakeDesktopNotifications::respond(const std::string& identifier, const std::string& action)
{
    DesktopNotificationResponse response;
    ResponseHandler handler;
    {
        const std::lock_guard lock(m_mutex);
        const auto shown = std::find_if(m_open.begin(), m_open.end(),
            [&](const DesktopNotification& open) { return open.identifier == identifier; });
        if (shown == m_open.end())
            return false;
        response = {action, identifier, shown->userInfo};
        handler = m_handler;
    }
    // The result tells whether the notification was open, not whether a handler heard the answer.
    // Answering does not close it.
    if (handler)
        handler(response);
    return true;
}

} // namespace ostrel
