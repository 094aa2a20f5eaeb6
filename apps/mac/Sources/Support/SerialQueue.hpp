// A serial queue: one thread of its own runs posted work in posting order. Destroying the queue
// lets the work already posted run, then joins the thread; when the last owner of the queue lets
// go of it from inside its own work, the thread finishes on its own instead. Posted work must not
// throw (it is caught and dropped, since nothing could receive it). post() and sync() are safe from
// any thread.
//
// sync() runs work on the queue and waits for it: after everything posted before it, and never
// beside other work of the queue. It runs the work on the caller's own thread, as a serial
// dispatch queue does, so entering an idle queue costs no hop to its thread and back (two
// wake-ups, which on a loaded machine take milliseconds each). Called from work of the queue (on
// its thread, or inside another sync()) it runs the work inline, so code already on the queue can
// call operations that enter it without waiting for itself. What the work throws reaches sync()'s
// caller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ostrel {

class SerialQueue {
public:
    // `label` names the thread for debuggers (cut to the 15 characters Linux keeps).
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> work);
    void sync(const std::function<void()>& work);
    template<typename Work>
    auto syncResult(Work&& work) -> decltype(work())
    {
        std::optional<decltype(work())> result;
        sync([&] { result.emplace(work()); });
        return std::move(*result);
    }
    // True on the queue's own thread and inside work that sync() runs on another thread.
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] const std::string& label() const { return m_label; }

    struct State;

private:
    const std::string m_label;
    // Shared with the thread, which may outlive the queue by the end of one piece of work.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace ostrel
