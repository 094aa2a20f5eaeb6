// The status snapshot of the data folder and the library. Nothing here writes a file or takes a
// lock, and nothing fails: a file that cannot be used leaves its fields at their defaults and adds
// a line to the snapshot's problems.
//
// Pure apart from file reads; any thread.
#pragma once

#include "Library/LibrarySnapshot.hpp"

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace LibraryReader {

[[nodiscard]] LibrarySnapshot load(const LegacyPaths& paths, const FileManager& fileManager);

} // namespace LibraryReader
} // namespace ostrel
