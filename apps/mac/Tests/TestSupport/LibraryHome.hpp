// A library home of many takes really on disk, for the benchmarks and the tests that measure the
// studio at size: one take a minute from 2024-01-01 on, every third one unfiled in takes/, the
// others filed in one of 20 folders and so kept under projects/, each in its dated folder with its
// side files and a catalog row. A legacy home holds the same takes loose in the library's own
// folder, as before the dated layout, and has never been migrated: its first pass moves every take.
#pragma once

#include "Home/LegacyPaths.hpp"

#include <filesystem>
#include <functional>

namespace ostrel::testing {

// Writes the home under `paths` with its library in `library`; `writeMovie` makes each take's movie.
// Throws what the file writes throw. Built into the benchmarks too, so it uses no test framework.
// Throws what the file writes throw.
void makeLibraryHome(const LegacyPaths& paths, const std::filesystem::path& library, int count, bool legacy,
    const std::function<void(const std::filesystem::path&)>& writeMovie);

} // namespace ostrel::testing
