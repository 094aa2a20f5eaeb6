/*
 * Looks up the transcript status saved beside a take's movie, trying the editor document before
 * the separate timeline document. A file that cannot be loaded or parsed counts as absent, so the
 * search moves on instead of failing.
 */
#include "Editor/TakeEditor.hpp"

#include "Home/HomeFiles.hpp"
#include "Takes/EditorDoc.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"

#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

template<typename Document>
static std::optional<Document> parsedSideFile(const std::filesystem::path& path, const FileManager& fileManager)
{
    const auto file = JSONFile::load(path, fileManager);
    if (!file.isValue())
        return std::nullopt;
    // Parsing may throw on content of the wrong shape; the exception ends here as an empty result.
    try {
        return Document::parse(file.value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TranscriptStatus TakeEditor::savedTranscript(const std::filesystem::path& video, const FileManager& fileManager)
{
    if (const auto editor = parsedSideFile<EditorDoc>(TakePaths::sibling(video, HomeFiles::editor), fileManager)) {
        // An editor document without a timeline does not settle the answer.
        if (editor->timeline)
            return editor->timeline->transcript;
    }
    if (const auto timeline = parsedSideFile<TimelineDocument>(TakePaths::sibling(video, HomeFiles::timeline), fileManager))
        return timeline->transcript;
    return TranscriptStatus::unavailable();
}

} // namespace ostrel
