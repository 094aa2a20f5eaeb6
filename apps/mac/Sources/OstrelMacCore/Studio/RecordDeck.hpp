// The small readouts of a running take: the elapsed clock, level percents, the camera-rate bar and
// the one-line status. The studio chrome's meters and pill read through the same rules. Pure;
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::RecordDeck {

// "01:02:03"; hours are not capped; nothing reads 00:00:00.
[[nodiscard]] std::string clock(std::optional<std::uint64_t> milliseconds);
// The peak in whole percent (halves away from zero) within 0 … 100; 0 when not finite.
[[nodiscard]] double percent(float peak);
// The rate against 30 frames a second, at most 100; 0 when off or below 1.
[[nodiscard]] double cameraPercent(std::int64_t framesPerSecond, bool enabled);
// "Saving", "Recording", "Recording did not start.", the trimmed note, or "Ready".
[[nodiscard]] std::string status(bool recording, bool saving, std::string_view failure, std::string_view note);
// The note of a saved take: "Saved the recording.", or, when the library could not note it (its
// catalog damaged, locked or unwritable: that failure's sentence or clause), one sentence that
// says both: "Saved the recording, but the library could not note it: could not read the studio
// catalog."
[[nodiscard]] std::string savedNote(std::string_view catalogFailure = {});
// The note of a recording its writer stopped, in the system's words: "Recording stopped: No space
// left on device. What was recorded until then is saved." (or "… Recording did not save." when no
// movie was kept). The reason is the text after the writer's last ": ". A kept movie the library
// could not note ends as savedNote() says it: "… is saved, but the library could not note it: …".
[[nodiscard]] std::string writeFailureNote(std::string_view writerError, bool kept, std::string_view catalogFailure = {});
// The note of a project session whose list of tracks ("session.json") could not be written at its
// stop, naming the files it kept: "Recording stopped: No space left on device. The session kept
// session.mp4 and display-1.mp4, but its list of tracks could not be written; the next start
// completes it." Without a writer's error (the stop itself was asked for) the first sentence is
// left out.
[[nodiscard]] std::string unfinishedSessionNote(std::string_view writerError, const std::vector<std::string>& kept);
// The note of a take that could not begin, with the system's reason: "Recording did not start:
// Read-only file system."
[[nodiscard]] std::string startFailureNote(std::string_view reason);
// The note of a take whose ".part" is whole but could not become its movie (the writer's reason
// after its last ": "): "Recording kept as take.mp4.part: Read-only file system. It is finished
// once its folder can be written again."
[[nodiscard]] std::string keptPartNote(std::string_view writerError, std::string_view part);
// The note once such a take was finished: "Saved the recording: take.mp4 was finished once its
// folder could be written again."
[[nodiscard]] std::string keptPartFinishedNote(std::string_view movie);
// The log's line at the end of every take, with its picture clock at the stop in seconds to the
// millisecond: "Recording: take.mp4 ended at 4.933 s." ("… ended before its first picture." without
// one).
[[nodiscard]] std::string endedLine(std::string_view movie, std::optional<std::uint64_t> clockMilliseconds);

} // namespace ostrel::RecordDeck
