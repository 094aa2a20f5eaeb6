// The transcript words the studio catalog keeps for a take under "captions", which the library
// view falls back on when a take's own side files hold no words.
//
// Pure; nothing throws. Any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace ostrel::LibraryTranscriptSearch {

// "captions" -> path (exact) -> "status" -> "cues": the "text" of every cue that has one, joined
// with one space; the empty text when any step is missing or of the wrong type.
[[nodiscard]] std::string catalogWords(const nlohmann::json& catalog, std::string_view path);

} // namespace ostrel::LibraryTranscriptSearch
