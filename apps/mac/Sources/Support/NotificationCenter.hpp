// In-process notifications between windows and subsystems ("ostrel.shortcut", "ostrel.sign-in",
// "ostrel.library-filing", ...). Posting is safe from any thread; observers are always called on the
// main thread, through the executor the center was made with, in posting order.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ostrel {

class MainExecutor;

struct Notification {
    std::string name;
    nlohmann::json userInfo; // an object, or null when the notification carries nothing
};

class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    // Made shared so that deliveries queued on the executor never outlive the center.
    [[nodiscard]] static std::shared_ptr<NotificationCenter> make(MainExecutor& executor);

    // Returns a token for removeObserver. An observer removed before a queued delivery runs is not
    // called.
    Token addObserver(std::string name, Observer observer);
    void removeObserver(Token token);

    void post(std::string name, nlohmann::json userInfo = nullptr);

private:
    explicit NotificationCenter(MainExecutor& executor);
    void deliver(const Notification& notification);

    struct Entry {
        std::string name;
        std::shared_ptr<Observer> observer;
    };

    MainExecutor& m_executor;
    std::mutex m_mutex;
    Token m_nextToken = 1;
    std::map<Token, Entry> m_observers;
};

} // namespace ostrel
