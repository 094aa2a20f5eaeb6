// Where a take's motion edit starts from, and how the take's motion file "<stem>.motion.json"
// follows its recorded clicks after a click or zoom edit. Callers that write hold the take's gate
// (TakeGates); reading here takes no lock. Any thread.
#pragma once

#include "Takes/MotionSpec.hpp"

#include <filesystem>
#include <vector>

namespace ostrel {

class FileManager;

namespace MotionFiles {

// The take's motion file, "<stem>.motion.json" beside the movie.
[[nodiscard]] std::filesystem::path sidecar(const std::filesystem::path& video);

// The take's own motion file unchanged when one is there (EditorError "the motion file beside this
// take could not be read" when it does not parse, the file left alone). Otherwise a spec projected
// onto `events`, begun from the folder's shared "motion.json" when it parses (never for the movie
// "bubble-mix"), else new. Writes nothing.
[[nodiscard]] MotionSpec startingSpec(const std::filesystem::path& video, const std::vector<ClickEvent>& events,
    const FileManager& fileManager);

// Re-projects an existing motion file onto `events` and writes it back atomically. A missing file,
// a folder or a file that does not parse is left as it is, and nothing is reported; an encoding or
// write failure is thrown.
void refreshSidecar(const std::filesystem::path& video, const std::vector<ClickEvent>& events, FileManager& fileManager);

} // namespace MotionFiles
} // namespace ostrel
