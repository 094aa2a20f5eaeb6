// One export per output file at a time, across every window and thread: a run claims its output
// before it starts and releases it when it returns, on every path. Outputs are known by their
// canonical path, so two spellings of one file are one claim. Any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace ostrel {

class ExportGate {
public:
    [[nodiscard]] static ExportGate& shared();

    // False when another run holds the output; otherwise the output is now held.
    [[nodiscard]] bool claim(const std::filesystem::path& output);
    void release(const std::filesystem::path& output);

private:
    std::mutex m_lock;
    std::set<std::string> m_busy;
};

} // namespace ostrel
