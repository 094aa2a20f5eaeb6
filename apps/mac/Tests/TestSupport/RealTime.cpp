#include "RealTime.hpp"

#include <cstdlib>
#include <thread>

#include <fmt/format.h>

namespace ostrel::testing {

std::string notRealTimeReason()
{
    double load[1] = {0};
    const auto cores = std::thread::hardware_concurrency();
    if (::getloadavg(load, 1) != 1 || load[0] <= double(cores))
        return {};
    return fmt::format("not real time here (load {:.1f} on {} cores)", load[0], cores);
}

} // namespace ostrel::testing
