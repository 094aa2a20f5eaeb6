// Side-file reads shared by the take editor's modules.
#pragma once

#include "Home/HomeFiles.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/JSONFile.hpp"

#include <filesystem>
#include <optional>

namespace ostrel::detail {

// The document a loaded side file holds; none when it is missing, damaged or refused by the parser.
template<typename Document>
std::optional<Document> parsedDocument(const JSONFile& file)
{
    if (!file.isValue())
        return std::nullopt;
    try {
        return Document::parse(file.value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

inline std::filesystem::path timelineFile(const std::filesystem::path& video)
{
    return TakePaths::sibling(video, HomeFiles::timeline);
}

inline std::filesystem::path editorFile(const std::filesystem::path& video)
{
    return TakePaths::sibling(video, HomeFiles::editor);
}

// The timeline document as the capture and the side-file writers left it in "<stem>.timeline.json".
// A file there that holds none is named in the log (once as it stands).
std::optional<TimelineDocument> recordedTimeline(const std::filesystem::path& video, const FileManager& fileManager);

} // namespace ostrel::detail
