/*
 * Tracks running jobs by ticket in one map and holds ended jobs' outcomes in one list. begin adds
 * an entry that end or endUnseen removes; endUnseen also queues an outcome and signals it, and
 * take drains the queue.
 */
#include "Pages/RunningJobs.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace ostrel {

RunningJobs::RunningJobs(QObject* parent) : QObject(parent)
{
}

RunningJobs& RunningJobs::shared()
{
    // The instance is a child of the application object, so the QPointer turns null when that
    // object is destroyed.
    static QPointer<RunningJobs> instance;
    if (!instance)
        instance = new RunningJobs(QCoreApplication::instance());
    return *instance;
}

RunningJobs::Job RunningJobs::begin(TakeExport::CancelFlag cancel)
{
    if (!cancel)
        cancel = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t ticket = ++m_lastTicket;
    Running& running = m_running[ticket];
    running.cancel = cancel;
    return {ticket, std::move(cancel), running.stop.get_token()};
}

void RunningJobs::end(std::uint64_t ticket)
{
    m_running.erase(ticket);
}

void RunningJobs::endUnseen(std::uint64_t ticket, Outcome outcome)
{
    end(ticket);
    // Queued before the signal, so a slot calling take at once finds it.
    m_waiting.push_back(std::move(outcome));
    emit outcomeWaiting();
}

std::vector<RunningJobs::Outcome> RunningJobs::take(const std::function<bool(const Outcome&)>& wanted)
{
    std::vector<Outcome> taken;
    std::vector<Outcome> left;
    for (Outcome& outcome : m_waiting)
        (wanted(outcome) ? taken : left).push_back(std::move(outcome));
    m_waiting = std::move(left);
    return taken;
}

void RunningJobs::stopAll()
{
    for (auto& [ticket, running] : m_running) {
        *running.cancel = true;
        running.stop.request_stop();
    }
}

} // namespace ostrel
