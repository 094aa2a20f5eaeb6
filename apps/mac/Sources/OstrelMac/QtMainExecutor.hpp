// The main executor of the application: it hands work to the Qt event loop of the GUI thread, so
// the core's callbacks (feeds, background stops, notifications) run where the models live. Safe
// from any thread. Work that throws is caught here and dropped: the core reports its own failures
// through its models, and an exception must not leave the event loop.
#pragma once

#include "Support/MainExecutor.hpp"

#include <QObject>

namespace ostrel {

class QtMainExecutor final : public MainExecutor {
public:
    // Work runs in posting order (one queued call per post, all to the same receiver).
    void post(std::function<void()> work) override;

    // The one executor of the process; its receiver lives on the thread that first asks for it,
    // which must be the GUI thread.
    static QtMainExecutor& shared();

private:
    QtMainExecutor();
    QObject m_receiver;
};

} // namespace ostrel
