#include "RealTime.hpp"

#include <cstdlib>
#include <thread>

#include <fmt/format.h>

namespace ostrel::testing {

std::string notRealTimeReason()
{
    double load[1] = {0};
    const auto cores = std::thread::hardware_concurrency();
    // Capture, encoding and the checks' own decoding take about half the machine; anything busier
    // (a parallel test run, a build) starves them.
    if (::getloadavg(load, 1) != 1 || load[0] <= double(cores) / 2)
        return {};
    return fmt::format("not real time here (load {:.1f} on {} cores)", load[0], cores);
}

} // namespace ostrel::testing
