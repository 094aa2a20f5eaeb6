// The segments file the speech helper writes and the application reads: one object whose
// "segments" list holds one {"start", "end", "text"} object per word, times in seconds.
//
// encoded() throws WhisperFileError when a time is not a finite number, which JSON cannot hold.
#pragma once

#include "Support/UserError.hpp"

#include <string>
#include <vector>

namespace ostrel {

class WhisperFileError : public UserError {
public:
    using UserError::UserError;
};

struct Segment {
    double start = 0; // seconds from the start of the media
    double end = 0;   // never less than start
    std::string text; // trimmed, never empty
    bool operator==(const Segment&) const = default;
};

struct WhisperFile {
    std::vector<Segment> segments;
    bool operator==(const WhisperFile&) const = default;

    // Compact UTF-8 JSON: no indentation and no line breaks.
    [[nodiscard]] std::string encoded() const;
};

} // namespace ostrel
