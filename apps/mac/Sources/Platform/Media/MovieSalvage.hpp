// Turns the fragmented "<name>.part" of a recording into "<name>": its streams copied unchanged into
// an MP4 (or M4A) with the index before the media (fast start), written beside it under a temporary
// name and renamed into place, then the ".part" removed. The asset writer's finish runs it on the
// file it just closed; recovery runs it on a ".part" a crash left behind. A full disk or a crash can
// cut the last fragment short: the ".part" is first cut back to its last complete fragment, so the
// movie reads and decodes whole. When the disk has no room for the copy, the fragmented file itself
// is renamed into place as the movie (it plays; only fast start is lost).
//
// A ".part" that holds no complete fragment is left as it is, and nothing is written. Any thread;
// blocking (it reads and writes the whole file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ostrel::MovieSalvage {

// "take.mp4" for "take.mp4.part"; none for a path that does not end in ".part".
[[nodiscard]] std::optional<std::filesystem::path> finishedPath(const std::filesystem::path& part);

// The error's description, or none on success. `progress`, when given, is called after every
// packet copied (the writer's stall limit watches it).
[[nodiscard]] std::optional<std::string> finalize(const std::filesystem::path& part,
    const std::function<void()>& progress = {});

} // namespace ostrel::MovieSalvage
