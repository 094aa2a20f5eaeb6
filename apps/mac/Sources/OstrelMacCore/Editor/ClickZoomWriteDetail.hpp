// The last two steps shared by the click-zoom and motion edits, run under the take's gate: the
// timeline document first, then the motion file, and the document's old bytes put back when the
// motion file cannot be written.
#pragma once

#include "Support/AtomicFile.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Takes/TakeEditorDetail.hpp"
#include "Takes/TimelineDocument.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <string>

namespace ostrel::detail {

// Writes `document` when `changed` (reading the present bytes first, so that a failure there ends
// the edit with nothing written), then runs `writeMotion`. When that throws, a written document is
// put back byte for byte and the motion file's error passes on; when the put-back fails too:
// EditorError "the motion file could not be written, and the timeline could not be put back".
template<typename WriteMotion>
void writeClicksThenMotion(const std::filesystem::path& video, const TimelineDocument& document, bool changed,
    FileManager& fileManager, WriteMotion&& writeMotion)
{
    const auto file = timelineFile(video);
    std::string backup;
    if (changed) {
        backup = fileManager.readFile(file, StoredFile::largest);
        if (backup.size() > StoredFile::largest)
            throw EditorError(StoredFile::tooLarge(file.filename()));
        AtomicFile::writeJSON(file, document.json(), fileManager);
    }
    try {
        writeMotion();
    } catch (const std::exception&) {
        if (changed) {
            try {
                AtomicFile::write(file, backup, fileManager);
            } catch (const std::exception&) {
                throw EditorError("the motion file could not be written, and the timeline could not be put back");
            }
        }
        throw;
    }
}

} // namespace ostrel::detail
