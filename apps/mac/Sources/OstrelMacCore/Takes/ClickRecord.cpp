/*
 * Loads the timeline document beside the movie, puts the recorded events in it and writes the
 * whole document back. When the file gives no value or does not parse, a fresh quick document
 * takes its place.
 */
#include "Takes/ClickRecord.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/JSONFile.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"

namespace ostrel {

void ClickRecord::store(const std::vector<ClickEvent>& events, const std::filesystem::path& video,
    std::uint64_t durationMs, FileManager& fileManager)
{
    // Leaving before the load means that events already in the document stay there when the new
    // list is empty.
    if (events.empty())
        return;
    const auto path = TakePaths::sibling(video, HomeFiles::timeline);
    const auto file = JSONFile::load(path, fileManager);
    std::optional<TimelineDocument> document;
    if (file.isValue()) {
        try {
            document = TimelineDocument::parse(file.value);
        } catch (const EditorError&) {
            // An empty optional sends a damaged document down the same path as an absent one.
            document.reset();
        }
    }
    if (!document)
        document = TimelineDocument::quick(video.string(), durationMs, TranscriptStatus::unavailable());
    document->events = events;
    try {
        AtomicFile::writeJSON(path, document->json(), fileManager);
    } catch (const std::exception&) {
        // The recording itself is safe; its clicks are lost, and the old document stays whole.
    }
}

} // namespace ostrel
