// Groups transcript cues into caption lines short enough to read (42 characters, 4 s of speech, a
// break at a pause or a sentence end), held a little after they were spoken; finds the line at a
// time, rewrites the cues behind an edited line, maps lines onto a cut and writes them as SRT.
// Characters are grapheme clusters. Pure functions; any thread; nothing throws.
#pragma once

#include "Takes/CaptionLine.hpp"
#include "Takes/TimelineClip.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Takes/TranscriptCue.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::CaptionTrack {

inline constexpr std::size_t maxCharacters = 42;
inline constexpr std::uint64_t maxMs = 4000;
inline constexpr std::uint64_t pauseMs = 700;
inline constexpr std::uint64_t lingerMs = 600;

// Blank cues are skipped; each line ends up to 600 ms after its last cue, never past the next line.
[[nodiscard]] std::vector<CaptionLine> lines(const std::vector<TranscriptCue>& cues);
// The lines of the "caption" graphics, in time order (then by id); first and last count in that order.
[[nodiscard]] std::vector<CaptionLine> lines(const std::vector<TimelineGraphic>& graphics);

// The line with startMs <= timeMs < endMs; of overlapping lines the later one in the list.
[[nodiscard]] std::optional<CaptionLine> line(std::uint64_t timeMs, const std::vector<CaptionLine>& lines);

// The cues with first...last rewritten to the words of `text`: word for cue when the counts agree,
// else one cue per word sharing the range's span evenly (no words removes the range). An invalid
// range returns the cues unchanged.
[[nodiscard]] std::vector<TranscriptCue> replacing(const std::vector<TranscriptCue>& cues, int first, int last,
    std::string_view text);

// The lines in the time of a cut whose kept clips play back to back; a line crossing a cut comes
// out once per clip it overlaps.
[[nodiscard]] std::vector<CaptionLine> onCut(const std::vector<CaptionLine>& lines, const std::vector<TimelineClip>& clips);

// Numbered SRT blocks "HH:MM:SS,mmm --> HH:MM:SS,mmm" (hours not wrapped), each ending in a blank line;
// each "<" of a line's text is written so that readers show it rather than take it for markup.
[[nodiscard]] std::string srt(const std::vector<CaptionLine>& lines);

} // namespace ostrel::CaptionTrack
