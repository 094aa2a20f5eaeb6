#include "Support/SerialQueue.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include <pthread.h>

namespace ostrel {

struct SerialQueue::State {
    struct Item {
        std::function<void()> work;
        std::uint64_t ticket = 0; // a sync() caller's place in the order; no work of its own
    };

    std::mutex mutex;
    std::condition_variable wake; // the queue's thread
    std::condition_variable handover; // sync() callers
    std::deque<Item> work;
    bool stopping = false;
    // Work of the queue runs, on its thread or on a sync() caller's.
    bool running = false;
    std::uint64_t nextTicket = 0;
    std::uint64_t handedTo = 0;
};

namespace {

// The queues whose work runs on this thread now, innermost last.
thread_local const SerialQueue::State* runningHere = nullptr;

class RunningHere {
public:
    explicit RunningHere(const SerialQueue::State* state) : m_outer(runningHere) { runningHere = state; }
    ~RunningHere() { runningHere = m_outer; }
    RunningHere(const RunningHere&) = delete;
    RunningHere& operator=(const RunningHere&) = delete;

private:
    const SerialQueue::State* m_outer;
};

void run(const std::shared_ptr<SerialQueue::State>& state)
{
    const RunningHere here(state.get());
    for (;;) {
        SerialQueue::State::Item item;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return !state->running && (state->stopping || !state->work.empty()); });
            if (state->work.empty())
                return; // stopping with nothing left
            item = std::move(state->work.front());
            state->work.pop_front();
            state->running = true;
            if (item.ticket != 0) {
                // The caller waiting with this ticket runs its work now; it clears `running`.
                state->handedTo = item.ticket;
                state->handover.notify_all();
                continue;
            }
        }
        try {
            item.work();
        } catch (...) {
            // A queue has no one to hand a failure to; work reports its own outcomes.
        }
        {
            const std::lock_guard lock(state->mutex);
            state->running = false;
        }
        state->handover.notify_all();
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
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void SerialQueue::post(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->work.push_back({std::move(work), 0});
    }
    m_state->wake.notify_one();
}

bool SerialQueue::isCurrent() const
{
    return m_thread.get_id() == std::this_thread::get_id() || runningHere == m_state.get();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    if (isCurrent()) {
        work();
        return;
    }
    State& state = *m_state;
    {
        std::unique_lock lock(state.mutex);
        if (!state.running && state.work.empty()) {
            state.running = true;
        } else {
            // Behind the work posted before: the queue's thread hands over when it gets here.
            const std::uint64_t ticket = ++state.nextTicket;
            state.work.push_back({{}, ticket});
            state.wake.notify_one();
            state.handover.wait(lock, [&] { return state.handedTo == ticket; });
        }
    }
    struct Release {
        State& state;
        ~Release()
        {
            {
                const std::lock_guard lock(state.mutex);
                state.running = false;
                state.handedTo = 0;
            }
            state.wake.notify_one();
            state.handover.notify_all();
        }
    } release{state};
    const RunningHere here(&state);
    work();
}

} // namespace ostrel
