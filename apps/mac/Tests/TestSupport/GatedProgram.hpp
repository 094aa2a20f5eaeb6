// Stand-in programs that hold still until the test lets them go, for tests of work that must go
// on while the window shows something else: each marks its start beside itself
// ("<program>.started") and waits until the test opens its gate ("<program>.open").
#pragma once

#include <filesystem>
#include <string>

namespace ostrel::testing {

// Writes the program at `program`; once its gate opens it runs the shell lines `rest`.
std::filesystem::path gatedProgram(const std::filesystem::path& program, const std::string& rest);

struct GatedSpeechHelper {
    std::filesystem::path helper; // for OSTREL_PARAKEET_BIN
    std::filesystem::path model;  // for OSTREL_PARAKEET_MODEL
};

// A gated speech helper in `bin` that hears "Hello" from 0.5 to 1 s, and a model folder under the
// test home holding the files the studio looks for.
GatedSpeechHelper gatedSpeechHelper(const std::filesystem::path& bin);

} // namespace ostrel::testing
