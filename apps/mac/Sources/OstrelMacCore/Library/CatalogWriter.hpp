// The catalog edits of one page, run one after another beside the main thread in the order they
// were made: the window shows an edit at once and never waits for the catalog's write (a second
// or more in a big library). Each edit runs on the given runner; what it hands back, or what it
// threw, reaches the main thread through the main executor, in the same order. An edit already
// queued runs to its end even once the page is gone or the process is on its way out, since it
// writes what the user made; the detached runner's jobs are waited for before the process exits.
//
// An edit runs beside the main thread: it reads nothing of the page but what it was given. Its
// outcome runs on the main thread and must check that its page is still there. Main thread.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace ostrel {

class BackgroundTasks;
class MainExecutor;

class CatalogWriter {
public:
    // What a written edit has the main thread do; may be empty.
    using Landed = std::function<void()>;
    using Edit = std::function<Landed()>;
    // What the main thread does with an edit that threw: `error` is what it threw.
    using Failed = std::function<void(const std::exception& error)>;

    CatalogWriter(BackgroundTasks& background, MainExecutor& main);

    // Queues `edit` after every edit queued before it.
    void write(Edit edit, Failed failed);
    // Some edit is queued or running, or its outcome has not reached the main thread yet.
    [[nodiscard]] bool writing() const;

    struct Queue;

private:
    BackgroundTasks& m_background;
    MainExecutor& m_main;
    std::shared_ptr<Queue> m_queue;
};

} // namespace ostrel
