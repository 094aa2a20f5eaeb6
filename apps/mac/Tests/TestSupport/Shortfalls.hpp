// What a real-time test's recording fell short of (a length, a frame count, a flash against its
// beep, a file whose encoder fell behind), and the verdict on it. The studio keeps a take in step
// whatever the machine, and says when a source's file fell behind ("Screen: backpressure"): on a
// machine that cannot give it the processors its encoders want (two cores and three HEVC files,
// say) the Parts have that file stop taking frames, and the rest of the take goes on. So a
// shortfall of a file the studio said fell behind is what it should do when this process was
// measured short of processors (a RunQueueWatch over the limits of a StarvedMachine); anything
// else that falls short fails the test, and so does a file said behind on a machine that kept it.
// Checks no load can excuse (silence where a tone should be, a codec, a missing file) are plain
// expectations instead.
#pragma once

#include "RunQueueWatch.hpp"

#include <set>
#include <string>

namespace ostrel::testing {

// Above either, the machine did not give the process the processors its real-time work wanted,
// whether other processes kept them or the studio's own work wanted more than there are.
struct StarvedMachine {
    double waitShare = 0; // of the time the process's threads wanted a processor, spent waiting for one
    double stolen = 1; // of the processor time the machine wanted, withheld by the hypervisor
};

class Shortfalls {
public:
    // A figure of the whole take (a flash against its beep, the movie's length): always held.
    void note(bool held, const std::string& figure);
    // A figure of the file of the source labelled `source` (its frame count, its length).
    void note(const std::string& source, bool held, const std::string& figure);
    // The studio's sentence that a source's file fell behind, "<label>: <reason>".
    void said(const std::string& sentence);

    // Prints the load figures and what the studio said, then fails the running test with the
    // shortfalls that `load` does not account for; `context` leads the message (the codec, the rates).
    void judge(const RunQueueFigures& load, const StarvedMachine& starved, const std::string& context) const;

private:
    std::string m_unsaid;
    std::string m_ofSaidSources; // figures of files the studio said fell behind
    std::string m_said;
    std::set<std::string> m_behind;
    std::set<std::pair<std::string, std::string>> m_sourceFigures;
};

} // namespace ostrel::testing
