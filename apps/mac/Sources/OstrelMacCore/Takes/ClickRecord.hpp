// Stores the clicks of a finished recording in the take's timeline document beside its movie. A
// missing or damaged document is replaced by a new quick document holding the events (the one place
// a damaged side file is overwritten: it can only be the recorder's own). Reports nothing.
#pragma once

#include "Takes/ClickEvent.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ostrel {

class FileManager;

namespace ClickRecord {

// An empty list writes nothing; otherwise the document's events are replaced by `events`.
void store(const std::vector<ClickEvent>& events, const std::filesystem::path& video, std::uint64_t durationMs,
    FileManager& fileManager);

} // namespace ClickRecord
} // namespace ostrel
