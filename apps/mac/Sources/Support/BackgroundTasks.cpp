#include "Support/BackgroundTasks.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel {

namespace {

class DetachedTasks final : public BackgroundTasks {
public:
    void launch(std::function<void()> work) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_running;
        }
        std::thread([this, work = std::move(work)]() mutable {
            try {
                work();
            } catch (const std::exception&) {
                // Detached work has no one to report to; its own code reports what matters.
            }
            // What the job held (a preview, a session) goes before the job counts as ended.
            work = nullptr;
            std::lock_guard lock(m_mutex);
            if (--m_running == 0)
                m_idle.notify_all();
        }).detach();
    }

    bool waitUntilIdle(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, limit, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
};

std::stop_source& unreadWork()
{
    // Never destroyed, as the runner: a job may still look at it while the process exits.
    static auto* source = new std::stop_source;
    return *source;
}

DetachedTasks& detachedTasks()
{
    // Never destroyed: a job may still be ending while the process exits.
    static auto* tasks = new DetachedTasks;
    return *tasks;
}

// What release() was handed during the exit, never destroyed.
struct KeptUntilExit {
    std::mutex mutex;
    std::vector<std::shared_ptr<const void>> held;
};

KeptUntilExit& keptUntilExit()
{
    static auto* kept = new KeptUntilExit;
    return *kept;
}

} // namespace

BackgroundTasks::~BackgroundTasks() = default;

BackgroundTasks& BackgroundTasks::detached()
{
    return detachedTasks();
}

bool BackgroundTasks::waitForDetached(std::chrono::milliseconds limit)
{
    return detachedTasks().waitUntilIdle(limit);
}

void BackgroundTasks::stopUnreadWork()
{
    unreadWork().request_stop();
}

std::stop_token BackgroundTasks::unreadWorkStop()
{
    return unreadWork().get_token();
}

void BackgroundTasks::keepUntilExit(std::shared_ptr<const void> held)
{
    KeptUntilExit& kept = keptUntilExit();
    std::lock_guard lock(kept.mutex);
    kept.held.push_back(std::move(held));
}

} // namespace ostrel
