// The gate that the camera feeds' sinks share: whether the sink accepts, whether it was retired
// for good, and the start's handlers, all under one mutex. A handler is copied out under the gate
// and run after it is released, so a handler may call back into its sink. Only the two camera
// sinks use it. Any thread.
#pragma once

#include <mutex>
#include <utility>

namespace ostrel::detail {

template <class Handlers>
class CameraSinkGate {
public:
    void setHandlers(Handlers handlers)
    {
        std::lock_guard lock(m_mutex);
        m_handlers = std::move(handlers);
    }

    // Accepting ends and never comes back.
    void retire()
    {
        std::lock_guard lock(m_mutex);
        m_accepting = false;
        m_retired = true;
    }

    // In one hold of the gate: false when retired, else accepting from now on.
    [[nodiscard]] bool beginAccepting()
    {
        std::lock_guard lock(m_mutex);
        if (m_retired)
            return false;
        m_accepting = true;
        return true;
    }

    [[nodiscard]] bool isAccepting() const
    {
        std::lock_guard lock(m_mutex);
        return m_accepting;
    }

    [[nodiscard]] bool isRetired() const
    {
        std::lock_guard lock(m_mutex);
        return m_retired;
    }

    // A copy of one of the handlers; an empty one unless accepting, so a delivery that finds
    // nothing to call is dropped.
    template <class Handler>
    [[nodiscard]] Handler acceptingHandler(Handler Handlers::*member) const
    {
        std::lock_guard lock(m_mutex);
        if (!m_accepting)
            return {};
        return m_handlers.*member;
    }

private:
    mutable std::mutex m_mutex;
    bool m_accepting = false;
    bool m_retired = false;
    Handlers m_handlers;
};

} // namespace ostrel::detail
