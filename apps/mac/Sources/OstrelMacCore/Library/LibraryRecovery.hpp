// A recovery offer as the library view lists it: a catalog recovery row of a movie that was open
// (recording or under review) when the studio last stopped.
#pragma once

#include <string>

namespace ostrel {

struct LibraryRecovery {
    std::string id;
    std::string kind; // "recording" or "edit"
    std::string path;

    bool operator==(const LibraryRecovery&) const = default;
};

} // namespace ostrel
