/*
 * Watches the device folder on a thread of its own and reports camera ids that vanish between two
 * listings. start() sets the inotify watches, takes the first listing and launches run(), which
 * sleeps in poll until an event or the stop arrives. Events only trigger a fresh listing; which
 * camera went is found by comparing it with the previous one. Once the thread runs, it alone
 * touches known and the watch numbers, so they need no lock.
 */
#include "Platform/CaptureDevices/VideoNodeWatch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <set>
#include <thread>

namespace ostrel {

namespace fs = std::filesystem;

struct VideoNodeWatch::State {
    fs::path devices;
    Lister cameras;
    CaptureDevices::Removed removed;
    int notify = -1;
    int wake = -1;
    int nodeFolder = -1;
    int names = -1;
    int v4lFolder = -1;
    std::set<std::string> known;
    std::thread thread;

    // The watch numbers are not file descriptors; they end when notify is closed.
    ~State()
    {
        if (notify >= 0)
            ::close(notify);
        if (wake >= 0)
            ::close(wake);
    }

    std::set<std::string> listed() const
    {
        std::set<std::string> ids;
        for (const auto& camera : cameras())
            ids.insert(camera.uniqueID);
        return ids;
    }

    // The by-id folder appears with the first camera; watch it once it is there. Its parent is
    // watched too: the two folders are made one after the other, and by-id may not be there yet
    // when the event for v4l is read.
    void watchNames()
    {
        // A folder that is not there yet leaves -1, so the next change tries again.
        if (v4lFolder < 0)
            v4lFolder = ::inotify_add_watch(notify, (devices / "v4l").c_str(), IN_CREATE | IN_DELETE_SELF);
        if (names < 0)
            names = ::inotify_add_watch(notify, (devices / "v4l" / "by-id").c_str(), IN_CREATE | IN_DELETE | IN_DELETE_SELF);
    }

    void relist()
    {
        auto now = listed();
        for (const auto& id : known)
            if (!now.contains(id))
                removed(id);
        known = std::move(now);
    }

    void run()
    {
        // Events are read in place through a cast, which needs their alignment.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{notify, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The stop is checked before the events, so pending ones are dropped.
            if (fds[1].revents != 0)
                return;
            const ssize_t length = ::read(notify, buffer, sizeof(buffer));
            if (length <= 0)
                continue;
            bool changed = false;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? event->name : "";
                // The watch ended with its folder; -1 lets watchNames() add a new one when the
                // folder returns.
                if (event->wd == names && (event->mask & (IN_DELETE_SELF | IN_IGNORED)))
                    names = -1;
                if (event->wd == v4lFolder && (event->mask & (IN_DELETE_SELF | IN_IGNORED)))
                    v4lFolder = -1;
                if (event->wd == names || event->wd == v4lFolder || name.starts_with("video") || name == "v4l")
                    changed = true;
                // len counts the name with its padding, so this lands on the next event.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            if (!changed)
                continue;
            watchNames();
            relist();
        }
    }
};

VideoNodeWatch::VideoNodeWatch(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<VideoNodeWatch> VideoNodeWatch::start(fs::path devices, Lister cameras, CaptureDevices::Removed removed)
{
    auto state = std::make_shared<State>();
    state->devices = std::move(devices);
    state->cameras = std::move(cameras);
    state->removed = std::move(removed);
    state->notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->notify < 0 || state->wake < 0)
        return nullptr;
    state->nodeFolder = ::inotify_add_watch(state->notify, state->devices.c_str(), IN_CREATE | IN_DELETE);
    if (state->nodeFolder < 0)
        return nullptr;
    state->watchNames();
    // Listed after the watches are set: a removal in between leaves an event queued, while in the
    // other order it would go unnoticed until the next event.
    state->known = state->listed();
    state->thread = std::thread([state] { state->run(); });
    return std::make_unique<VideoNodeWatch>(std::move(state));
}

VideoNodeWatch::~VideoNodeWatch()
{
    // Makes wake readable, which ends run(). The join then waits for a report in progress, so the
    // removed callback must not destroy the watch itself.
    const std::uint64_t one = 1;
    (void)!::write(m_state->wake, &one, sizeof(one));
    if (m_state->thread.joinable())
        m_state->thread.join();
}

} // namespace ostrel
