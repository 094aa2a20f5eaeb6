/*
 * Runs posted work one piece at a time on a thread the queue owns. post() appends under the mutex
 * and wakes run(), which takes from the front until stopping is set and the deque is empty. The
 * state is shared with the thread, so it stays valid even if the queue is destroyed from inside
 * its own work.
 */
#include "Support/SerialQueue.hpp"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include <pthread.h>

namespace ostrel {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
};

namespace {

void run(const std::shared_ptr<SerialQueue::State>& state)
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
            if (state->work.empty())
                return; // stopping with nothing left
            // The work is moved out so that it runs, and is destroyed, without the lock held; it
            // can therefore post more work without deadlocking.
            work = std::move(state->work.front());
            state->work.pop_front();
        }
        try {
            work();
        } catch (...) {
            // A queue has no one to hand a failure to; work reports its own outcomes.
        }
    }
}

} // namespace

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)), m_state(std::make_shared<State>())
{
    m_thread = std::thread([state = m_state] { run(state); });
    // The kernel keeps 15 characters of a thread's name; the end of a dotted label says most.
    const std::string name = m_label.size() > 15 ? m_label.substr(m_label.size() - 15) : m_label;
    pthread_setname_np(m_thread.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    // A thread cannot join itself, so destruction on the queue's own thread detaches instead.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void SerialQueue::post(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->work.push_back(std::move(work));
    }
    m_state->wake.notify_one();
}

bool SerialQueue::isCurrent() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    // Waiting here for work queued behind the current piece would never end, so nested calls run
    // directly.
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    // Capturing by reference works because sync() stays blocked until the promise is set; a
    // failure is rethrown to the caller by get().
    post([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

} // namespace ostrel
