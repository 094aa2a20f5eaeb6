#include "Support/SerialQueue.hpp"

#include <pthread.h>

namespace ostrel {

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label))
{
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    // The kernel keeps 15 characters of a thread's name; the end of a dotted label says most.
    const std::string name = m_label.size() > 15 ? m_label.substr(m_label.size() - 15) : m_label;
    pthread_setname_np(m_thread.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue()
{
    m_thread.request_stop();
    m_wake.notify_all();
}

void SerialQueue::post(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::run(std::stop_token stop)
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, stop, [this] { return !m_work.empty(); });
            if (m_work.empty())
                return; // stopped with nothing left
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        try {
            work();
        } catch (...) {
            // A queue has no one to hand a failure to; work reports its own outcomes.
        }
    }
}

} // namespace ostrel
