// The names of the side files that travel with a take movie: "<stem>.<suffix>" in the movie's
// folder, such as take-2024-05-01-0930.timeline.json beside take-2024-05-01-0930.mp4.
// Pure; touches no file; any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace ostrel::TakePaths {

// The movie's name without its last extension is the stem ("take" when that is empty); suffixes
// are "timeline.json", "editor.json", "motion.json", "edit-undo.json", "edit-redo.json".
[[nodiscard]] std::filesystem::path sibling(const std::filesystem::path& movie, std::string_view suffix);

} // namespace ostrel::TakePaths
