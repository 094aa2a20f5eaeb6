// The take editor's read of the transcript saved with a take, for the library's take cards.
// The editor's working timeline (inside `<stem>.editor.json`) wins over the recorded
// `<stem>.timeline.json`; a damaged side file counts as absent.
//
// Never fails; reads files on the caller's thread.
#pragma once

#include "Takes/EditorDoc.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Takes/TranscriptStatus.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel {

class FileManager;

// A take's two side documents as the editor opens them.
struct LoadedPair {
    TimelineDocument timeline;
    EditorDoc doc;
    std::string notice; // empty, or the sentence about a damaged editor document

    bool operator==(const LoadedPair&) const = default;
};

namespace TakeEditor {

// The editor document (empty when missing or damaged) and the timeline: the editor's own copy, else
// <stem>.timeline.json, else the quick document. A non-zero `durationMs` becomes the length; a
// document without one takes the movie's. Never fails.
[[nodiscard]] LoadedPair loadPair(const std::filesystem::path& video, std::uint64_t durationMs,
    const FileManager& fileManager);

// What an export leaves off the picture when the editor's copy differs from the stored timeline:
// the bubble placement, else the captions; empty when neither differs.
[[nodiscard]] std::string unburnedEdit(const std::filesystem::path& video, std::uint64_t durationMs,
    const FileManager& fileManager);

// The transcript of the editor document's timeline copy when it has one (even without cues), else
// that of the timeline side file when it parses, else TranscriptStatus::unavailable().
[[nodiscard]] TranscriptStatus savedTranscript(const std::filesystem::path& video, const FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
