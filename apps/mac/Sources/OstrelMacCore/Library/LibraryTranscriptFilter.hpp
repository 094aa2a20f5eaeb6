// The search of the library page over a take's title and transcript, and the words of a
// transcript. Pure; nothing throws. Any thread.
#pragma once

#include "Takes/TranscriptCue.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::LibraryTranscriptSearch {

// The cues' texts in order, joined with one space; nothing trimmed or dropped.
[[nodiscard]] std::string words(const std::vector<TranscriptCue>& cues);

// True for a blank query; otherwise when "title transcript", lower-cased, holds the trimmed,
// lower-cased query as one piece (so a query may run across the joining space).
[[nodiscard]] bool shows(std::string_view title, std::string_view transcript, std::string_view query);

} // namespace ostrel::LibraryTranscriptSearch
