// The speech helper program `zephyl-parakeet --model <dir> --input <media> --output <json>`: it
// plans the model folder, runs the recognizer on the input, groups its tokens into words and
// writes the segments file atomically. It reads nothing but its three flags, the model folder and
// the input; it prints nothing on standard output and at most one line on its error output.
//
// Exit statuses: 0 when the file was written; 1 for a usage error or a failure of the recognizer,
// the encoding or the write ("Parakeet failed: <error>"); 2 when the model folder is missing or
// was given as a remote address. run() throws nothing; it runs on the calling thread.
#pragma once

#include "ParakeetPlan/Recognizer.hpp"
#include "ParakeetPlan/WhisperFile.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::ZephylParakeet {

inline constexpr std::string_view usageMessage = "usage: zephyl-parakeet --model <dir> --input <media> --output <json>\n";
inline constexpr std::string_view missingModelMessage =
    "Parakeet TDT 0.6B v3 is not in the app bundle. Ostrel does not download it.\n";
inline constexpr std::string_view remoteModelMessage = "Parakeet stays on this Mac. A remote model URL was refused.\n";

// The value after the first argument equal to `flag` (taken whole, even when it begins with
// "--"); none when the flag is absent or its first occurrence is the last argument.
[[nodiscard]] std::optional<std::string> value(const std::vector<std::string>& arguments, std::string_view flag);

// One segment per word: a token beginning with U+2581 or a space starts a new word; the marks are
// dropped and each word trimmed; words left empty are dropped, and a word never ends before it
// starts. Without token timings, or when no word came out of them, a non-blank text becomes one
// segment from 0 to the duration (at least 0.001 s).
[[nodiscard]] std::vector<Segment> segments(const RecognizerResult& result);

struct Outcome {
    int status = 0;
    std::string errorOutput; // the one message for the error output, with its line break; or empty
    bool operator==(const Outcome&) const = default;
};

// One run over the whole argument list (the program's own path first).
[[nodiscard]] Outcome run(const std::vector<std::string>& arguments, Recognizer& recognizer);

// The program: runs with the machine's recognizer and writes the message in one piece.
int main(int argc, char** argv);

} // namespace ostrel::ZephylParakeet
