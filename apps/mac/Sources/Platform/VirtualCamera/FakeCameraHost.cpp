/*
 * Keeps posted work, sink completions and the latest timer in its members until a test asks for
 * them. fireTimer runs the tick and then drains the posted work, while completeRequest only hands
 * over its result and leaves whatever that posts for runPosted. A second startTimer replaces the
 * first as the one fireTimer ticks.
 */
#include "Platform/VirtualCamera/FakeCameraHost.hpp"

#include <stdexcept>

namespace ostrel {

class FakeCameraHost::Timer final : public CameraTimer {
public:
    explicit Timer(std::shared_ptr<TimerState> state) : m_state(std::move(state)) {}
    ~Timer() override { m_state->cancelled = true; }

private:
    std::shared_ptr<TimerState> m_state;
};

void FakeCameraHost::post(std::function<void()> work)
{
    m_posted.push_back(std::move(work));
}

std::unique_ptr<CameraTimer> FakeCameraHost::startTimer(std::chrono::nanoseconds interval, std::function<void()> tick)
{
    m_timer = std::make_shared<TimerState>(TimerState{std::move(tick)});
    m_interval = interval;
    ++m_timersStarted;
    return std::make_unique<Timer>(m_timer);
}

void FakeCameraHost::addDevice(CameraProviderSource& provider, CameraStreamSource&, CameraStreamSource&)
{
    if (!m_refusal.empty())
        throw std::runtime_error(m_refusal);
    m_provider = &provider;
}

void FakeCameraHost::send(const MediaSample& sample, std::uint64_t hostTimeInNanoseconds)
{
    m_sent.push_back({sample, hostTimeInNanoseconds});
}

void FakeCameraHost::consumeSampleBuffer(const CameraClient& client, std::function<void(SinkSample)> completion)
{
    m_requestedClients.push_back(client);
    m_requests.push_back(std::move(completion));
}

void FakeCameraHost::notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeInNanoseconds)
{
    m_acknowledgements.push_back({sequenceNumber, hostTimeInNanoseconds});
}

void FakeCameraHost::runPosted()
{
    while (!m_posted.empty()) {
        // The job leaves the queue before it runs, because it may post more jobs, which this loop
        // then reaches in order.
        auto work = std::move(m_posted.front());
        m_posted.pop_front();
        work();
    }
}

bool FakeCameraHost::isTimerRunning() const
{
    return m_timer && !m_timer->cancelled;
}

bool FakeCameraHost::fireTimer()
{
    if (!isTimerRunning())
        return false;
    // This copy keeps the state alive during the tick, which may start another timer and so
    // replace m_timer while its function is still running.
    auto timer = m_timer;
    timer->tick();
    runPosted();
    return true;
}

bool FakeCameraHost::completeRequest(SinkSample result)
{
    if (m_requests.empty())
        return false;
    auto completion = std::move(m_requests.front());
    m_requests.pop_front();
    completion(std::move(result));
    return true;
}

void FakeCameraHost::clearRecords()
{
    m_sent.clear();
    m_acknowledgements.clear();
}

} // namespace ostrel
