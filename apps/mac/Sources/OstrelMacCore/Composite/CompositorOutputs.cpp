// Attaching and detaching the live sink and the virtual camera. The lock is held only to read and
// swap the attached object; starting, stopping and asking a sink for its texts happen after it is
// released, since they may take their own locks, stop child processes or wait for worker queues.
#include "Composite/Compositor.hpp"

#include "Composite/LiveFrameSink.hpp"

namespace ostrel {

std::string Compositor::startPublishing(std::shared_ptr<LiveFrameSink> sink)
{
    if (!sink)
        return "";
    {
        const std::lock_guard lock(m_mutex);
        if (m_publisher)
            return std::string(alreadyPublishing);
        m_publisher = sink;
    }
    m_stoppedScreenWake.notify_all();
    sink->start();
    return "";
}

void Compositor::stopPublishing()
{
    std::shared_ptr<LiveFrameSink> sink;
    {
        const std::lock_guard lock(m_mutex);
        sink = std::move(m_publisher);
        m_publisher.reset();
    }
    if (sink)
        sink->stop();
}

bool Compositor::stopPublishing(const std::shared_ptr<LiveFrameSink>& sink, bool preservingFailure)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!sink || m_publisher != sink)
            return false;
        m_publisher.reset();
    }
    if (preservingFailure)
        sink->stopAfterFailure();
    else
        sink->stop();
    return true;
}

std::string Compositor::refreshPublishing()
{
    const std::shared_ptr<LiveFrameSink> sink = publisher();
    if (!sink || sink->isRunning())
        return "";
    std::string message = sink->message();
    stopPublishing(sink, /*preservingFailure=*/true);
    return message;
}

std::shared_ptr<LiveFrameSink> Compositor::publisher() const
{
    const std::lock_guard lock(m_mutex);
    return m_publisher;
}

std::string Compositor::publishLabel() const
{
    const std::shared_ptr<LiveFrameSink> sink = publisher();
    return sink ? sink->label() : "Idle";
}

std::string Compositor::publishMessage() const
{
    const std::shared_ptr<LiveFrameSink> sink = publisher();
    return sink ? sink->message() : "";
}

bool Compositor::isPublishing() const
{
    const std::lock_guard lock(m_mutex);
    return m_publisher != nullptr;
}

void Compositor::startVirtualCamera(std::shared_ptr<LiveFrameSink> feed)
{
    std::shared_ptr<LiveFrameSink> before;
    {
        const std::lock_guard lock(m_mutex);
        before = m_virtualCamera;
        m_virtualCamera = feed;
        // Starting a feed only sets its flags under its own short lock.
        if (feed)
            feed->start();
    }
    m_stoppedScreenWake.notify_all();
    if (before && before != feed)
        before->stop();
}

void Compositor::stopVirtualCamera()
{
    std::shared_ptr<LiveFrameSink> feed;
    {
        const std::lock_guard lock(m_mutex);
        feed = std::move(m_virtualCamera);
        m_virtualCamera.reset();
    }
    if (feed)
        feed->stop();
}

bool Compositor::isVirtualCameraRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_virtualCamera != nullptr;
}

} // namespace ostrel
