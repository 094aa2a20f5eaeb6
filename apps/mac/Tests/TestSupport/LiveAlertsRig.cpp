/*
 * Puts live alerts and broadcasts together from fakes, so that a test decides when anything
 * happens. A test makes a session, passes it to begin() and then moves time on with poll(), which
 * fires the timer and runs the work queued on the executor. The callbacks handed out here capture
 * the rig itself, so it must outlive the alerts and environments made from it.
 */
#include "LiveAlertsRig.hpp"

#include "Live/PublishPipe.hpp"
#include "Live/SimulcastSession.hpp"

#include <mutex>

namespace ostrel::testing {

namespace {

// A child that takes every byte and runs until it is ended.
class IdlePipe final : public ForwarderProgressPipe {
public:
    // Writing fails once terminate() has run, like a pipe whose child is gone.
    bool write(std::string_view) override { return isRunning(); }
    bool isRunning() override
    {
        // The lock lets one thread end the pipe while another writes or asks for its state.
        const std::lock_guard lock(m_mutex);
        return m_running;
    }
    void terminate() override
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }
    // The observer is dropped, so this pipe never reports progress.
    void observeProgress(std::function<void(std::string_view)>) override {}

private:
    std::mutex m_mutex;
    bool m_running = true;
};

DestinationTarget target(const std::string& id)
{
    const std::string url = "rtmp://" + id + ".example/app/key";
    return DestinationTarget(id, id, StreamPlatform::custom, url, url, DestinationTarget::Kind::rtmp);
}

} // namespace

LiveAlertsEnvironment LiveAlertsRig::environment()
{
    // The background switch is read at each call, so a test can flip it after the alerts have
    // begun.
    return {{notifications, executor, defaults, [this] { calls.emplace_back("activate"); }}, timer,
        [this] { return background; }, [] { return 100.0; }};
}

std::shared_ptr<SimulcastSession> LiveAlertsRig::session(bool encoderStarts, bool refused)
{
    SimulcastPlan plan;
    plan.program = "/ffmpeg";
    plan.targets = {target("a")};
    SimulcastSession::Options options;
    // The refused destination is enabled in the options but missing from the plan's targets; the
    // plan holds only the reason for its refusal.
    if (refused) {
        plan.refusals["r"] = "Enter a usable server address without login credentials in the URL.";
        options.targets = std::vector<DestinationTarget> {target("a"), target("r")};
        options.enabledIDs = std::set<std::string> {"a", "r"};
    }
    options.width = 4;
    options.height = 4;
    options.readyDelay = 0;
    // A still clock: no picture or sound alert comes from time passing.
    options.programWatch = std::make_shared<ProgramWatch>([] { return 100.0; });
    options.encoderLaunch = [encoderStarts](const std::string&, const std::vector<std::string>&,
                                std::function<void(std::string_view)>) -> std::shared_ptr<PublishPipe> {
        // A null pipe stands for an encoder that could not be launched.
        if (!encoderStarts)
            return nullptr;
        return std::make_shared<IdlePipe>();
    };
    options.forwarderLaunch = [](const std::string&, const std::vector<std::string>&) {
        return std::make_shared<IdlePipe>();
    };
    auto made = std::make_shared<SimulcastSession>(plan, options);
    made->start();
    return made;
}

std::shared_ptr<LiveAlerts> LiveAlertsRig::begin(const std::shared_ptr<SimulcastSession>& session)
{
    MicrophoneChoice none {[] { return false; }, [](std::function<void()>) {}};
    return LiveAlerts::begin(session, none, [this] { calls.emplace_back("restart"); },
        [this] { calls.emplace_back("show"); }, environment());
}

void LiveAlertsRig::poll()
{
    // The timer must advance before the executor drains; the other way round, work posted by this
    // poll would wait for the next one.
    timer.advance(LiveAlerts::pollInterval);
    executor.drain();
}

void LiveAlertsRig::stop(const std::shared_ptr<SimulcastSession>& session)
{
    session->stop();
    // One more poll is needed because stopping the session does not itself move the fake timer.
    poll();
}

} // namespace ostrel::testing
