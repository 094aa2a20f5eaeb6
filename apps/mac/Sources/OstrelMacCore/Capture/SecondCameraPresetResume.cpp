/*
 * Compares two readings of a revision: 4 and 4 keep the choice, 4 and 5 do not.
 */
#include "Capture/SecondCameraPresetResume.hpp"

namespace ostrel {

bool SecondCameraPresetResume::keepsCapturedChoice(std::uint64_t started, std::uint64_t now)
{
    return started == now;
}

} // namespace ostrel
