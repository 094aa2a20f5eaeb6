/*
 * Asks the portal for a list of properties on a thread started by the constructor, and publishes
 * all the values together under a mutex. Readers wait on the condition variable for that one
 * publication and get a copy.
 */
#include "Platform/Portal/PortalProperties.hpp"

#include "Platform/Portal/PortalConnection.hpp"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ostrel {

struct PortalProperties::State {
    GCancellable* cancellable = g_cancellable_new();
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Answer answer;
    std::thread asker;

    ~State() { g_object_unref(cancellable); }

    void ask(const std::optional<std::string>& busAddress, const std::vector<Asked>& asked,
        std::chrono::milliseconds callTimeout)
    {
        const std::unique_ptr<PortalConnection> bus = PortalConnection::open(busAddress, cancellable, callTimeout);
        std::vector<std::optional<std::uint32_t>> values(asked.size());
        // One time-out ends the pass, and the next starts again from the first property. Without a
        // bus the loop is skipped and every value stays empty, yet the answer is still published.
        while (bus && !g_cancellable_is_cancelled(cancellable)) {
            bool timedOut = false;
            for (std::size_t index = 0; index < asked.size() && !timedOut; ++index)
                values[index] = bus->property(asked[index].interface, asked[index].name, &timedOut);
            if (!timedOut)
                break;
        }
        {
            const std::lock_guard lock(mutex);
            answer = {true, std::move(values)};
        }
        changed.notify_all();
    }
};

PortalProperties::PortalProperties(std::optional<std::string> busAddress, std::vector<Asked> asked,
    std::optional<std::chrono::milliseconds> callTimeout)
    : m_state(std::make_shared<State>())
{
    const auto timeout = callTimeout.value_or(PortalConnection::defaultCallTimeout);
    // A raw pointer is enough, because the destructor joins the thread before it lets go of the
    // state.
    m_state->asker = std::thread([state = m_state.get(), busAddress = std::move(busAddress), asked = std::move(asked),
                                     timeout] { state->ask(busAddress, asked, timeout); });
}

PortalProperties::~PortalProperties()
{
    // Cancelling must come before the join, which would otherwise last as long as the portal stays
    // silent.
    g_cancellable_cancel(m_state->cancellable);
    m_state->asker.join();
}

PortalProperties::Answer PortalProperties::get(std::chrono::milliseconds wait) const
{
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait_for(lock, wait, [this] { return m_state->answer.answered; });
    return m_state->answer;
}

} // namespace ostrel
