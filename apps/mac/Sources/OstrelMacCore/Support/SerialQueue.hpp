// A serial queue: one thread of its own runs posted work in posting order. Destroying the queue
// lets the work already posted run, then joins the thread; when the last owner of the queue lets
// go of it from inside its own work, the thread finishes on its own instead. Work must not throw
// (it is caught and dropped, since nothing could receive it). post() is safe from any thread.
#pragma once

#include <functional>
#include <memory>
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

    struct State;

private:
    const std::string m_label;
    // Shared with the thread, which may outlive the queue by the end of one piece of work.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace ostrel
