// What a real-time test's recording fell short of (a length, a frame count, a flash against its
// beep, a file whose encoder fell behind), and the verdict on it. The studio keeps a take in step
// whatever the machine, and says when a source's file fell behind ("Screen: backpressure"): on a
// machine that cannot give it the processors its encoders want (two cores and three HEVC files,
// say) the Parts have that file stop taking frames, and the rest of the take goes on. So a
// shortfall of a file the studio said fell behind is what it should do when this process was
// measured short of processors (a RunQueueWatch over the limits of a StarvedMachine), and so is a
// file with a few frames fewer than its rate gives (a picture captured late is dropped by the
// file's pacing, which is no failure); anything else that falls short fails the test, and so does
// a file said behind, or a frame missing, on a machine that kept the process. A file the studio
// said held a picture over slots its encoder could not take lacks just those frames: the time it
// said counts back into its frame count.
// Checks no load can excuse (silence where a tone should be, a codec, a missing file) are plain
// expectations instead.
#pragma once

#include "RunQueueWatch.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
    // A figure of the file of the source labelled `source` (its length, a flash it holds).
    void note(const std::string& source, bool held, const std::string& figure);
    // The frame count of the file `name` of the source labelled `source` against what its rate
    // gives: within `tolerance` frames, or, on a starved machine, no more than a tenth fewer.
    void noteFrames(const std::string& source, const std::string& name, double frames, double expected, double tolerance);
    // The studio's sentence that a source's file fell behind, "<label>: <reason>".
    void said(const std::string& sentence);
    // The studio's word that the file of the source labelled `source` held a picture over slots
    // for `seconds` in all (said to a tenth) at `framesPerSecond`.
    void held(const std::string& source, double seconds, int framesPerSecond);

    // Prints the load figures and what the studio said, then fails the running test with the
    // shortfalls that `load` does not account for; `context` leads the message (the codec, the rates).
    void judge(const RunQueueFigures& load, const StarvedMachine& starved, const std::string& context) const;

private:
    std::string m_unsaid;
    std::string m_ofSaidSources; // figures of files the studio said fell behind
    std::string m_said;
    std::set<std::string> m_behind;
    std::vector<std::pair<std::string, std::string>> m_sourceFigures;
    struct FrameFigure {
        std::string source;
        std::string name;
        double frames = 0;
        double expected = 0;
        double tolerance = 0;
    };
    std::vector<FrameFigure> m_frameFigures;
    struct Held {
        double frames = 0;
        double rounding = 0; // the frames of the twentieth of a second the sentence rounds away
    };
    std::map<std::string, Held> m_held;
};

} // namespace ostrel::testing
