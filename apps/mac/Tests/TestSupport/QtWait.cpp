#include "QtWait.hpp"

#include "Wait.hpp"

#include <QCoreApplication>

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

} // namespace ostrel::testing
