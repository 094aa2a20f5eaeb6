/*
 * Lets a test block on a result while the calling thread keeps handling Qt events, either by
 * polling a condition or by running a child process on a second thread.
 */
#include "QtWait.hpp"

#include "Wait.hpp"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace ostrel::testing {

bool untilHandled(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    return until(
        [&condition] {
            QCoreApplication::processEvents();
            return condition();
        },
        deadline);
}

ProcessResult runHandled(ProcessOptions options, std::chrono::milliseconds limit)
{
    std::optional<ProcessResult> result;
    std::exception_ptr failure;
    std::atomic<bool> ended = false;
    std::thread runner([&] {
        try {
            result = runProcess(std::move(options), limit);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set last on both paths: the loop below ends after a throw too, and result and failure
        // are complete by then.
        ended = true;
    });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    runner.join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace ostrel::testing
