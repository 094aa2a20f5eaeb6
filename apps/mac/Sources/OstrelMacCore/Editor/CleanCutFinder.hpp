// Clean cut's analysis: from a take's transcript cues, its kept clips, its audio levels and the
// clean-cut card's options, the ranges the presenter may want removed: silences between words
// (confirmed quiet by the levels when there are any), filler words ("um", "uh", ...) and retakes
// (a phrase started, abandoned and spoken again). Each proposal gets an id made of its kind and
// range, so finding again over an unchanged take gives the same ids; ids of earlier spans stay
// reserved. Words are compared by their lowercased letters and digits (ICU). Pure; any thread.
#pragma once

#include "Editor/EditorCommand.hpp"
#include "Takes/AudioLevels.hpp"
#include "Takes/CleanCutSpan.hpp"
#include "Takes/TimelineClip.hpp"
#include "Takes/TranscriptCue.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::CleanCut {

inline constexpr std::uint64_t fillerMarginMs = 40;
inline constexpr std::uint64_t phrasePauseMs = 300;
inline constexpr std::uint64_t attemptDistanceMs = 4000;
inline constexpr std::uint64_t shortestMs = 150;

[[nodiscard]] const std::set<std::string>& fillers();

// The new proposals, in start order: silences, fillers and retakes inside each clip, merged where
// they touch within one clip, with the applied spans of `history` carved out and pieces under
// 150 ms dropped. Empty without usable cues or clips.
[[nodiscard]] std::vector<CleanCutSpan> find(const std::vector<TranscriptCue>& cues, const std::vector<TimelineClip>& clips,
    const std::optional<AudioLevels>& levels, const CleanCutOptions& options, const std::vector<CleanCutSpan>& history);

// Every cue holds exactly one word (retakes need word timing); false for no cues.
[[nodiscard]] bool wordLevel(const std::vector<TranscriptCue>& cues);

// The pieces of each clip the span covers, in clip order, under the clip's id.
[[nodiscard]] std::vector<TimelineClip> intersections(const CleanCutSpan& span, const std::vector<TimelineClip>& clips);

// Only the letters, marks and numbers of the text.
[[nodiscard]] std::string normalized(std::string_view text);

} // namespace ostrel::CleanCut
