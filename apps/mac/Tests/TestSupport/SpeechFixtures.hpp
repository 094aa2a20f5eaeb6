// What the transcription tests run the speech helper on: a tiny transducer model of the real
// model's shape, written by make_tiny_transducer.py (its networks ignore the sound and spell a
// fixed chain of tokens), and a clip of synthetic speech as a take's sound would be.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

// Runs a tool that must succeed, failing the test with its error output otherwise.
void runTool(const std::string& program, std::vector<std::string> arguments);
// A folder under the test home holding the tiny model that spells "Hello world" ("words") or
// never speaks ("blank").
[[nodiscard]] std::filesystem::path tinyTransducer(const std::string& mode);
// Two seconds of espeak-ng speech in an MP4 with AAC, in the test home.
[[nodiscard]] std::filesystem::path spokenClip();
// Whether the transducer library scripts/setup installs is on this machine.
[[nodiscard]] bool transducerLibraryInstalled();

} // namespace ostrel::testing
