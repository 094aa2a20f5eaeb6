// A library home of many real small takes, for the tests that start the built studio at size.
#pragma once

#include "Home/LegacyPaths.hpp"

namespace ostrel::testing {

// A home of `takes` real small movies (2 s, 320×180) under the test's home, each with its side files
// and catalog row. Throws what ffmpeg and the file writes throw.
void makeLibraryOfSmallTakes(const LegacyPaths& paths, int takes);

} // namespace ostrel::testing
