/*
 * Queues each posted notification on the executor and matches it to observers by name only at
 * delivery, so one added in between is called too. The mutex guards the observer map and the token
 * counter. It is not held while an observer runs, so an observer may itself add or remove
 * observers.
 */
#include "Support/NotificationCenter.hpp"

#include "Support/MainExecutor.hpp"

#include <vector>

namespace ostrel {

NotificationCenter::NotificationCenter(MainExecutor& executor) : m_executor(executor) {}

std::shared_ptr<NotificationCenter> NotificationCenter::make(MainExecutor& executor)
{
    return std::shared_ptr<NotificationCenter>(new NotificationCenter(executor));
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    m_observers.emplace(token, Entry {std::move(name), std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void NotificationCenter::post(std::string name, nlohmann::json userInfo)
{
    std::weak_ptr<NotificationCenter> weak = weak_from_this();
    Notification notification {std::move(name), std::move(userInfo)};
    // A queued delivery holds only a weak pointer: once the center is gone it does nothing.
    m_executor.post([weak, notification = std::move(notification)] {
        if (auto center = weak.lock())
            center->deliver(notification);
    });
}

void NotificationCenter::deliver(const Notification& notification)
{
    // The shared pointers keep an observer's function alive even when its own call removes it from
    // the map.
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [token, entry] : m_observers)
            if (entry.name == notification.name)
                targets.emplace_back(token, entry.observer);
    }
    for (const auto& [token, observer] : targets) {
        {
            std::lock_guard lock(m_mutex);
            // Looked up again before each call, since an earlier observer in this loop may have
            // removed this one.
            if (!m_observers.contains(token))
                continue;
        }
        (*observer)(notification);
    }
}

} // namespace ostrel
