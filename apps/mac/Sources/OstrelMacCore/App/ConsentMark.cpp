/*
 * Turns a permission state into the fixed English word shown for it, with no state of its own.
 */
#include "App/ConsentMark.hpp"

namespace ostrel {

std::string_view ConsentMarks::title(ConsentMark mark)
{
    switch (mark) {
    case ConsentMark::granted: return "Granted";
    case ConsentMark::denied: return "Denied";
    case ConsentMark::restricted: return "Restricted";
    case ConsentMark::notDetermined: return "Not determined";
    case ConsentMark::unsupported: return "Unsupported";
    }
    // Reached only by a value outside the enumerators, which then reads as unsupported.
    return "Unsupported";
}

} // namespace ostrel
