/*
 * Opens a preview feed for each extra source on a worker thread, then parks that thread until a
 * stop is requested, so the thread that opened the feeds also closes them. Two locks split the
 * state: m_workerMutex guards the thread handle, m_mutex the feed map and the callback. Feeds are
 * started and stopped and the callback is run with m_mutex released. A process-wide list of weak
 * pointers lets stopAll() reach live instances without owning them.
 */
#include "Capture/ProjectSourcePreviews.hpp"

#include "Support/MainExecutor.hpp"

#include <algorithm>
#include <condition_variable>

namespace ostrel {

namespace {

struct Owners {
    std::mutex mutex;
    std::vector<std::weak_ptr<ProjectSourcePreviews>> entries;
};

Owners& owners()
{
    // Allocated once and never deleted, so make() and stopAll() can still use the mutex and the
    // list while static objects are destroyed at exit.
    static Owners* const shared = new Owners;
    return *shared;
}

bool hasExtra(const std::vector<ResolvedSource>& sources)
{
    return std::any_of(sources.begin(), sources.end(),
        [](const ResolvedSource& source) { return source.feed.kind == ResolvedSource::Feed::Kind::extra; });
}

} // namespace

ProjectSourcePreviews::ProjectSourcePreviews(ExtraFeedServices services) : m_services(services) {}

std::shared_ptr<ProjectSourcePreviews> ProjectSourcePreviews::make(ExtraFeedServices services)
{
    auto previews = std::make_shared<ProjectSourcePreviews>(services);
    const std::lock_guard lock(owners().mutex);
    owners().entries.push_back(previews);
    return previews;
}

ProjectSourcePreviews::~ProjectSourcePreviews()
{
    stop();
}

void ProjectSourcePreviews::run(const std::vector<ResolvedSource>& sources, const ScreenPrivacy& privacy)
{
    // The earlier worker is joined first, so its feeds are closed before new ones open. A list
    // without an extra source ends the call right after that, which makes run() with an empty list
    // a plain stop.
    stop();
    if (!hasExtra(sources))
        return;
    const std::lock_guard lock(m_workerMutex);
    // The thread captures a plain this, which holds because the destructor joins it before any
    // member goes away. The sources and the privacy rules are copied, so the caller's objects may
    // go once run() returns.
    m_worker = std::jthread([this, sources, privacy](std::stop_token stop) { work(sources, privacy, stop); });
}

void ProjectSourcePreviews::stop()
{
    std::jthread worker;
    {
        const std::lock_guard lock(m_workerMutex);
        // The handle is moved out under the lock and joined outside it, so isRunning() does not
        // block during a slow shutdown; it already answers false while the feeds are still
        // closing.
        worker = std::move(m_worker);
    }
    if (!worker.joinable())
        return;
    worker.request_stop();
    worker.join();
}

void ProjectSourcePreviews::work(std::vector<ResolvedSource> sources, ScreenPrivacy privacy, std::stop_token stop)
{
    for (const auto& source : sources) {
        if (stop.stop_requested())
            break;
        if (source.feed.kind != ResolvedSource::Feed::Kind::extra)
            continue;
        auto feed = ExtraSourceFeed::make(m_services, source.pick, /*preview=*/true, ExtraSourceSink::previewLongEdge,
            ExtraSourceFeed::previewFramesPerSecond, privacy);
        // Already on the main thread: the feed announces its own changes there.
        feed->setOnChange([weak = weak_from_this()] {
            if (const auto previews = weak.lock())
                previews->notifyNow();
        });
        {
            const std::lock_guard lock(m_mutex);
            m_feeds[source.pick.id] = feed;
        }
        announce();
        feed->start(stop);
    }
    // Nothing notifies this condition variable and its predicate is always false, so the wait ends
    // only on a stop request, at once if that came earlier. The local mutex guards no data; the
    // wait needs a lock to release.
    std::mutex mutex;
    std::condition_variable_any wake;
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, stop, [] { return false; });
    }
    std::map<std::string, std::shared_ptr<ExtraSourceFeed>> taken;
    {
        const std::lock_guard lock(m_mutex);
        // The map is emptied and the change announced before the feeds stop, so feeds() no longer
        // hands out a feed that is closing.
        taken.swap(m_feeds);
    }
    announce();
    for (const auto& [id, feed] : taken)
        feed->stop();
}

void ProjectSourcePreviews::stopAll()
{
    // Strong pointers are gathered under the registry lock and used after it is released: no
    // instance can be destroyed in mid-stop, and the blocking joins do not hold up make().
    std::vector<std::shared_ptr<ProjectSourcePreviews>> alive;
    {
        const std::lock_guard lock(owners().mutex);
        std::erase_if(owners().entries, [](const std::weak_ptr<ProjectSourcePreviews>& entry) { return entry.expired(); });
        for (const auto& entry : owners().entries)
            if (auto previews = entry.lock())
                alive.push_back(std::move(previews));
    }
    for (const auto& previews : alive)
        previews->stop();
}

std::size_t ProjectSourcePreviews::registeredCount()
{
    const std::lock_guard lock(owners().mutex);
    return owners().entries.size();
}

std::map<std::string, std::shared_ptr<ExtraSourceFeed>> ProjectSourcePreviews::feeds() const
{
    const std::lock_guard lock(m_mutex);
    return m_feeds;
}

bool ProjectSourcePreviews::isRunning() const
{
    const std::lock_guard lock(m_workerMutex);
    return m_worker.joinable();
}

void ProjectSourcePreviews::setOnChange(std::function<void()> onChange)
{
    const std::lock_guard lock(m_mutex);
    m_onChange = std::move(onChange);
}

void ProjectSourcePreviews::notifyNow()
{
    // Copied out so that the callback runs without m_mutex and may itself call feeds() or
    // setOnChange() without a deadlock.
    std::function<void()> onChange;
    {
        const std::lock_guard lock(m_mutex);
        onChange = m_onChange;
    }
    if (onChange)
        onChange();
}

// The worker's way to notify: the callback is read now but runs later on the main thread, so one
// that setOnChange() replaces in between can still be called.
void ProjectSourcePreviews::announce()
{
    std::function<void()> onChange;
    {
        const std::lock_guard lock(m_mutex);
        onChange = m_onChange;
    }
    if (onChange)
        m_services.mainExecutor.post(std::move(onChange));
}

} // namespace ostrel
