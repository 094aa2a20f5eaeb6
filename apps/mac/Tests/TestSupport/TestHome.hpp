// The temporary home of the running test (see TestMain.cpp).
#pragma once

#include <filesystem>
#include <string>

namespace ostrel::testing {

class TestHome {
public:
    // The folder OSTREL_HOME names for the running test; it exists and is empty at the start.
    static std::filesystem::path path();

    static void begin();
    static void end();
};

// Writes `bytes` to `path`, creating its folder; for fixtures.
void writeText(const std::filesystem::path& path, const std::string& bytes);
// The whole file, or "" when it cannot be read.
std::string readText(const std::filesystem::path& path);

// A program built by this tree, such as "zephyl-parakeet" (from the OSTREL_PROGRAM_* definitions).
std::filesystem::path builtProgram(const std::string& name);

} // namespace ostrel::testing
