/*
 * Tests the token and the id together: tokens 3 and 3 with an empty id give false.
 */
#include "Capture/SecondCameraTurn.hpp"

namespace ostrel {

bool SecondCameraTurn::mayOpen(std::uint64_t token, std::uint64_t current, std::string_view cameraID)
{
    return token == current && !cameraID.empty();
}

} // namespace ostrel
