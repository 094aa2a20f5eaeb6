// A serial queue: one thread of its own runs posted work in posting order. Destroying the queue
// runs what is still queued, then joins the thread. Work must not throw (it is caught and
// dropped, since nothing could receive it). post() is safe from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ostrel {

class SerialQueue {
public:
    // `label` names the thread for debuggers (cut to the 15 characters Linux keeps).
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> work);
    [[nodiscard]] const std::string& label() const { return m_label; }

private:
    void run(std::stop_token stop);

    const std::string m_label;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::function<void()>> m_work;
    std::jthread m_thread;
};

} // namespace ostrel
