/*
 * Runs a repeating poll of one session and passes its findings to observers and to the notifier.
 * begin() builds the controller, connects it to its notifier and enters it in the table before the
 * first poll is queued. After that pollOnce() schedules its own successor until the monitor
 * reports that the session has stopped, then gives up the table entry and the session. Queued
 * polls and the notifier's callback hold the controller weakly, so during polling it is the table
 * entry that keeps it alive.
 */
#include "Live/LiveAlerts.hpp"

#include "Live/SimulcastSession.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"

namespace ostrel {

namespace {

std::map<const SimulcastSession*, std::shared_ptr<LiveAlerts>>& sessions()
{
    static std::map<const SimulcastSession*, std::shared_ptr<LiveAlerts>> table;
    return table;
}

// Held weakly, so remembering the start time does not prolong the session's life.
struct OnAir {
    std::weak_ptr<SimulcastSession> session;
    std::chrono::steady_clock::time_point since;
};

} // namespace

std::chrono::steady_clock::time_point LiveAlerts::onAirSince(const std::shared_ptr<SimulcastSession>& session,
    std::chrono::steady_clock::time_point now)
{
    static std::map<const SimulcastSession*, OnAir> table;
    // Gone sessions leave first, so a new one at a reused address starts its own clock.
    std::erase_if(table, [](const auto& item) { return item.second.session.expired(); });
    // try_emplace leaves an existing entry alone: asked first at 10 s and again at 25 s, it
    // returns 10 s both times.
    const auto entry = table.try_emplace(session.get(), OnAir {session, now}).first;
    return entry->second.since;
}

std::shared_ptr<LiveAlerts> LiveAlerts::begin(const std::shared_ptr<SimulcastSession>& session,
    MicrophoneChoice microphoneSelected, std::function<void()> restartLive, std::function<void()> showLive,
    LiveAlertsEnvironment environment)
{
    // The arguments of this call are dropped here; the callbacks and environment of the first call
    // stay in force.
    if (auto existing = of(session.get()))
        return existing;
    // Bound before `environment` is moved away below; it refers to the executor itself, so it
    // stays valid for followMicrophone().
    MainExecutor& executor = environment.notifier.executor;
    auto controller = std::make_shared<LiveAlerts>(session, std::move(restartLive), std::move(showLive),
        std::move(environment));
    // The notifier may outlive its controller in the route table.
    std::weak_ptr<LiveAlerts> weak = controller;
    // Set before authorization is asked for, so the observers also hear its answer.
    controller->m_notifier->setOnChange([weak] {
        if (const auto self = weak.lock())
            self->changed();
    });
    controller->m_notifier->authorizeAtLiveStart();
    sessions()[session.get()] = controller;
    if (const auto& watch = session->programWatch())
        watch->followMicrophone(std::move(microphoneSelected), executor);
    controller->startPolling();
    return controller;
}

std::shared_ptr<LiveAlerts> LiveAlerts::of(const SimulcastSession* session)
{
    const auto found = sessions().find(session);
    return found == sessions().end() ? nullptr : found->second;
}

// The notifier is built from m_environment, which therefore has to be declared before m_notifier
// in the class.
LiveAlerts::LiveAlerts(const std::shared_ptr<SimulcastSession>& session, std::function<void()> restartLive,
    std::function<void()> showLive, LiveAlertsEnvironment environment)
    : m_environment(std::move(environment))
    , m_notifier(std::make_shared<FreedesktopLiveNotifier>(m_environment.notifier, session, std::move(restartLive),
          std::move(showLive)))
    , m_session(session)
{
    if (!m_environment.uptime)
        m_environment.uptime = &ProgramWatch::uptime;
}

void LiveAlerts::startPolling()
{
    // The first poll runs at once, before the first sleep.
    std::weak_ptr<LiveAlerts> weak = weak_from_this();
    m_environment.notifier.executor.post([weak] {
        if (const auto self = weak.lock())
            self->pollOnce();
    });
}

void LiveAlerts::pollOnce()
{
    // The session is let go at the last poll, so a poll that still arrives afterwards does
    // nothing.
    if (!m_session)
        return;
    // Without an isBackground function the studio counts as being in front.
    const bool background = m_environment.isBackground && m_environment.isBackground();
    const bool running = m_monitor.poll(*m_session, background, m_environment.uptime(), m_notifier.get());
    // Keeps this controller alive through the observers even once the table lets go.
    const auto self = shared_from_this();
    // The key is read from m_session, so the entry goes before the pointer is reset. Both happen
    // before observers are told, so an observer already sees isPolling() as false and may call
    // begin() for a fresh controller.
    if (!running) {
        sessions().erase(m_session.get());
        m_session.reset();
    }
    changed();
    if (!running)
        return;
    std::weak_ptr<LiveAlerts> weak = weak_from_this();
    // The wait starts after the poll and its observers have finished, so slow polls do not pile
    // up.
    m_environment.timer.after(pollInterval, [weak] {
        if (const auto self = weak.lock())
            self->pollOnce();
    });
}

void LiveAlerts::dismiss(const std::string& id)
{
    m_monitor.dismiss(id);
    changed();
}

int LiveAlerts::addObserver(std::function<void()> observer)
{
    // Tokens start at 1, so 0 can serve a caller as "no observer".
    m_observers[++m_nextToken] = std::move(observer);
    return m_nextToken;
}

void LiveAlerts::removeObserver(int token)
{
    m_observers.erase(token);
}

void LiveAlerts::changed()
{
    // A copy: an observer may add or remove observers.
    const auto observers = m_observers;
    // An observer removed during this pass is still called once, from the copy.
    for (const auto& [token, observer] : observers)
        observer();
}

} // namespace ostrel
