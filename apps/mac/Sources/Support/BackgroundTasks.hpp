// Work that must run off the main thread without the main thread ever waiting for it: opening
// and stopping capture sessions, reading what the machine permits. The standard runner starts a
// detached thread per job; tests use FakeBackgroundTasks and run the jobs by hand. Work reports
// back through the MainExecutor and must not throw (anything thrown is caught and dropped, since
// nothing could receive it). launch() is safe from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace ostrel {

class BackgroundTasks {
public:
    virtual ~BackgroundTasks();
    virtual void launch(std::function<void()> work) = 0;

    // The process-wide runner of detached threads.
    static BackgroundTasks& detached();

    // Waits, at most `limit`, until every job of the detached runner has ended and let go of what
    // it held; true when none is left. The process calls it before it exits: a job still running
    // then (a recording sealing its file, a session stopping) would lose its work or touch what
    // the exit has already destroyed.
    static bool waitForDetached(std::chrono::milliseconds limit);

    // Lets go of `held`, which owns nothing but memory, on a thread of the detached runner, beside
    // the caller: the takes a page of a big library holds cost its close a quarter of a second to
    // free. Once the process is on its way out (stopUnreadWork) it is not freed at all, since
    // the exit gives the memory back in one step: freeing a library of 100,000 takes would keep
    // the quit waiting a second.
    template <typename Held>
    static void release(Held held)
    {
        auto kept = std::make_shared<Held>(std::move(held));
        if (unreadWorkStop().stop_requested())
            keepUntilExit(std::move(kept));
        else
            detached().launch([kept = std::move(kept)] {});
    }

    // Asked once the studio's window is gone and the process is on its way out (main, after its
    // loop ends): work whose result nobody reads then (a library pass, a walk of the takes'
    // folders) stops at its next step, so the exit does not wait on the library's size. Work that
    // writes what the user made never looks at it. Never reset: one studio per process.
    static void stopUnreadWork();
    [[nodiscard]] static std::stop_token unreadWorkStop();

private:
    static void keepUntilExit(std::shared_ptr<const void> held);
};

} // namespace ostrel
