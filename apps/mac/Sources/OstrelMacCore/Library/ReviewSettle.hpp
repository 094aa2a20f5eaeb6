// The start's settling of reviews a crash cut off. A take opens for review only once it is saved
// whole, and the review's clip board stores every change at once; so a review entry left open by
// a crash (its recovery row and journal item of kind "edit") offers nothing that did not finish
// saving: the take is whole and in the library. Such an entry is closed at the next start, as the
// review's end would have closed it. An export that was running from the review leaves only its
// scratch, which the start sweeps. A review entry whose movie is missing, or still has a ".part"
// beside it, is left to be offered.
//
// Takes the catalog lock for each entry it closes. Blocking: run it off the GUI thread, before
// this run opens any review. Never throws.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace ReviewSettle {

// Closes the review entries of whole takes; returns their paths, in the order found.
std::vector<std::string> settle(const LegacyPaths& paths, FileManager& fileManager);

} // namespace ReviewSettle
} // namespace ostrel
