#include "QtMainExecutor.hpp"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace ostrel {

QtMainExecutor::QtMainExecutor() = default;

QtMainExecutor& QtMainExecutor::shared()
{
    static QtMainExecutor executor;
    return executor;
}

void QtMainExecutor::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_receiver, [work = std::move(work)] {
        try {
            work();
        } catch (const std::exception&) {
            // The core reports through its models; nothing is left to tell here.
        }
    }, Qt::QueuedConnection);
}

} // namespace ostrel
