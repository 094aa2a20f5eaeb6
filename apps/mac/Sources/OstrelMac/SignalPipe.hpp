// SIGTERM and SIGINT as an event of the main loop: the handler only writes one byte into a pipe
// (all a signal handler may safely do), and a socket notifier on the other end reports the signal
// on the main thread, where the orderly quit can run. One per process; main thread.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace ostrel {

class SignalPipe final : public QObject {
    Q_OBJECT
public:
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;

signals:
    void quitRequested(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace ostrel
