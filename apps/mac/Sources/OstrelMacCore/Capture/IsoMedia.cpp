#include "Capture/IsoMedia.hpp"

namespace ostrel {

SerialQueue& IsoMedia::queue()
{
    // Never destroyed: finishing tasks of a session may still enter it while the process exits.
    static SerialQueue* const shared = new SerialQueue("ostrel.iso-media");
    return *shared;
}

} // namespace ostrel
