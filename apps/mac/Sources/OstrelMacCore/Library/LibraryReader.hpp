// Two read-only duties: removing credentials from the URL of a live destination before it is
// stored, shown, published to or probed, and building the status snapshot of the data folder and
// the library. Nothing here writes a file or takes a lock, and nothing fails: a file that cannot
// be used leaves its fields at their defaults and adds a line to the snapshot's problems.
//
// Pure apart from file reads; any thread.
#pragma once

#include "Library/LibrarySnapshot.hpp"

#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace LibraryReader {

[[nodiscard]] LibrarySnapshot load(const LegacyPaths& paths, const FileManager& fileManager);

// The URL without user information, fragment or credentials: for http(s) the host, the path and
// the query items whose names are not credential-like (compared without regard to case); for
// rtmp(s) the host and the application, never the stream key after it. The empty text for any
// other scheme, a missing "://" or an empty host.
[[nodiscard]] std::string redactDestination(std::string_view url);

// True for texts that begin with "rtmp://", "rtmps://", "https://" or "http://".
[[nodiscard]] bool isSavedDestination(std::string_view text);

} // namespace LibraryReader
} // namespace ostrel
