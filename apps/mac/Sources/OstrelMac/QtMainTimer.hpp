// The main timer of the application: delayed work (a count-down step, a settle before a stream is
// checked again) on the Qt event loop of the GUI thread. Safe from any thread. Work that throws is
// caught and dropped, as QtMainExecutor does.
#pragma once

#include "Support/MainTimer.hpp"

#include <QObject>

namespace ostrel {

class QtMainTimer final : public MainTimer {
public:
    // A precise single-shot timer on the event loop's monotonic clock.
    void after(std::chrono::nanoseconds delay, std::function<void()> work) override;

    static QtMainTimer& shared();

private:
    QtMainTimer();
    QObject m_receiver;
};

} // namespace ostrel
