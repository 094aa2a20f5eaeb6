// A take's two side documents as the editor works on them: the timeline document
// "<stem>.timeline.json" (written by the capture, holding the recorded clicks) and the editor
// document "<stem>.editor.json", which keeps the editor's working timeline from its first save on.
// Here they are read, completed into one working pair whatever state they are in on disk, and
// saved; updateDoc is the one read-modify-write entry for other subsystems.
//
// The readers (readDoc, loadPair, unburnedEdit, savedTranscript) take no lock and never fail;
// every file is replaced atomically, so they see either the old or the new file. A caller that
// changes a take holds the take's gate (TakeGates) from its first read to its last write;
// updateDoc takes it itself. Any thread.
#pragma once

#include "Takes/EditorDoc.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Takes/TranscriptStatus.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The editor document as read, with the damage notice when it could not be.
struct DocRead {
    EditorDoc doc;
    std::string notice;

    bool operator==(const DocRead&) const = default;
};

namespace TakeEditor {

// The editor document beside the movie. Missing: the default document and no notice. Damaged,
// empty, not JSON or refused by EditorDoc::parse: the default document and the notice
// "<file name> is damaged and was not replaced". Never fails.
[[nodiscard]] DocRead readDoc(const std::filesystem::path& video, const FileManager& fileManager);

// "<file name> is damaged and was not replaced" when something stands at the timeline side file's
// path that is no timeline document (unreadable, empty, not JSON or refused by the parser): the
// take then opens as its quick document and without its recorded clicks, and the file stays as it
// is. Empty when the file is missing or reads. Never fails.
[[nodiscard]] std::string timelineNotice(const std::filesystem::path& video, const FileManager& fileManager);
// The sentence of the first of the take's undo and redo histories, its motion file and its
// folder's shared motion file that is something other than a plain file (a pipe, a device, a
// folder, a link to one). A history the next edit writes over (anything but a folder):
// "<file name> is not a plain file; the next edit replaces it". Any other:
// "<file name> is not a plain file and was left as it is", and it is left standing. Empty when
// none is. Looks without opening anything. Never fails.
inline constexpr const char* historyReplacedWords = "is not a plain file; the next edit replaces it";
[[nodiscard]] std::string sideFileNotice(const std::filesystem::path& video, const FileManager& fileManager);

// The working pair: the editor document's own timeline when it has one, else the timeline file
// when it parses, else the quick document. A non-zero `durationMs` becomes the length; a document
// without one takes the movie's. Missing clips, bubbles and the video, audio and input tracks are
// filled in; the recorded clicks always come from the timeline file when it parses. Writes nothing
// and never fails.
[[nodiscard]] LoadedPair loadPair(const std::filesystem::path& video, std::uint64_t durationMs,
    const FileManager& fileManager);

// Gives the timeline a "video" track (at the front), an "audio" and an "input" track when no track
// of that kind exists; the first two play `media`.
void ensureTracks(TimelineDocument& timeline, const std::string& media);

// Embeds `timeline` in `doc` and writes "<stem>.editor.json" atomically; nothing else is written.
// Throws the encoding or write error, the file then being unchanged.
void saveAll(const std::filesystem::path& video, const TimelineDocument& timeline, EditorDoc doc,
    FileManager& fileManager);

// Under the take's gate: loads the pair, lets `body` change the editor document and saves it with
// the working timeline. Throws EditorError "that take is not on disk" for a missing movie or a
// folder, the damage notice for a damaged editor document (which is never overwritten), and the
// body's or the save's error; nothing is written when the body fails.
void updateDoc(const std::filesystem::path& video, FileManager& fileManager, const std::function<void(EditorDoc&)>& body);

// What an export leaves off the picture when the edit differs from what the recording holds: the
// camera-bubble note, else the captions note; empty when neither differs. Never fails.
[[nodiscard]] std::string unburnedEdit(const std::filesystem::path& video, std::uint64_t durationMs,
    const FileManager& fileManager);

// The transcript of the editor document's timeline copy when it has one (even without cues), else
// that of the timeline side file when it parses, else TranscriptStatus::unavailable(). Never fails.
[[nodiscard]] TranscriptStatus savedTranscript(const std::filesystem::path& video, const FileManager& fileManager);

// True when something that is not a folder stands at the movie's path.
[[nodiscard]] bool isOnDisk(const std::filesystem::path& video, const FileManager& fileManager);

inline constexpr std::string_view notOnDisk = "that take is not on disk";
inline constexpr std::string_view bubbleNote = "Export writes the clip cuts only. Camera-bubble placement and captions "
                                               "stay on the Editor tracks and are not burned into the file.";
inline constexpr std::string_view captionsRideAlong = "Export carries the captions as a subtitle track and an .srt "
                                                      "file beside it. They are not burned into the picture.";

// "<file name> is damaged and was not replaced" for the side file at `path`.
[[nodiscard]] std::string damagedNotice(const std::filesystem::path& path);

} // namespace TakeEditor
} // namespace ostrel
