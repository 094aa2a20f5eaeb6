#include "QtMainTimer.hpp"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace ostrel {

QtMainTimer::QtMainTimer() = default;

QtMainTimer& QtMainTimer::shared()
{
    static QtMainTimer timer;
    return timer;
}

void QtMainTimer::after(std::chrono::nanoseconds delay, std::function<void()> work)
{
    // Rounded up, so a wait never ends before its time.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, std::chrono::nanoseconds {0}));
    QObject* receiver = &m_receiver;
    QMetaObject::invokeMethod(receiver, [receiver, milliseconds, work = std::move(work)] {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, receiver, [work] {
            try {
                work();
            } catch (const std::exception&) {
                // The core reports through its models; nothing is left to tell here.
            }
        });
    }, Qt::QueuedConnection);
}

} // namespace ostrel
