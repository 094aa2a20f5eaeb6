/*
 * Runs one completion from whichever comes first: done(), or a detached thread that polls a
 * progress count and finds it unmoved for the stall limit. Both end in fire(), where the atomic
 * exchange on m_fired picks the single winner. The thread holds a shared pointer, so the watch
 * lives at least until the thread ends.
 */
#include "Platform/Media/FinishWatch.hpp"

#include <algorithm>
#include <thread>

namespace ostrel {

FinishWatch::FinishWatch(std::function<std::uint64_t()> progress, std::function<void()> completion)
    : m_progress(std::move(progress)), m_completion(std::move(completion))
{
}

std::shared_ptr<FinishWatch> FinishWatch::start(std::chrono::milliseconds stallLimit,
    std::function<std::uint64_t()> progress, std::function<void()> completion)
{
    auto watch = std::make_shared<FinishWatch>(std::move(progress), std::move(completion));
    std::thread([watch, stallLimit] { watch->watch(stallLimit); }).detach();
    return watch;
}

void FinishWatch::done()
{
    fire();
}

void FinishWatch::watch(std::chrono::milliseconds stallLimit)
{
    using std::chrono::steady_clock;
    // A quarter of the limit, kept within 1 to 100 ms: 200 ms polls every 50, 10 s every 100.
    const auto step = std::clamp(stallLimit / 4, std::chrono::milliseconds(1), std::chrono::milliseconds(100));
    std::uint64_t seen = m_progress();
    auto movedAt = steady_clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_fired) {
        m_wake.wait_for(lock, step, [this] { return m_fired.load(); });
        if (m_fired)
            return;
        const std::uint64_t now = m_progress();
        if (now != seen) {
            seen = now;
            movedAt = steady_clock::now();
            continue;
        }
        if (steady_clock::now() - movedAt >= stallLimit) {
            // Set before fire() so that the completion can read it. The lock is released next
            // because fire() takes the same mutex.
            m_stalled = true;
            lock.unlock();
            fire();
            return;
        }
    }
}

void FinishWatch::fire()
{
    if (m_fired.exchange(true))
        return;
    {
        // Taking the mutex once keeps the notification from falling between the watcher's check of
        // m_fired and its sleep.
        const std::lock_guard lock(m_mutex);
    }
    m_wake.notify_all();
    auto completion = std::move(m_completion);
    if (completion)
        completion();
}

} // namespace ostrel
