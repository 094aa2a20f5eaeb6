#include "Support/MainTimer.hpp"

namespace ostrel {

MainTimer::~MainTimer() = default;

} // namespace ostrel
