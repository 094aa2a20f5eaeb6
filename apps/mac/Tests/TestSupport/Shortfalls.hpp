// What a real-time test's recording fell short of (a length, a frame count, a flash against its
// beep, a file whose encoder fell behind), and the verdict on it. A shortfall fails the test; only a
// machine measured to have starved this process while it recorded (a RunQueueWatch over both of the
// test's run-queue thresholds, or over its threshold of time the hypervisor withheld) turns it into
// a skip, since that cause is not the studio's. Checks no load can
// excuse (silence where a tone should be, a codec, a missing file) are plain expectations instead.
#pragma once

#include "RunQueueWatch.hpp"

#include <string>

namespace ostrel::testing {

// Above both of the first two, or above the third, the machine did not give the process the time a
// real-time recording needs.
struct StarvedMachine {
    double waitShare = 0; // of the time the process's threads wanted a processor, spent waiting for one
    double othersBusy = 0; // of the machine's processors, kept busy by other processes
    double stolen = 1; // of the processor time the machine wanted, withheld by the hypervisor
};

class Shortfalls {
public:
    void note(bool held, const std::string& figure);
    [[nodiscard]] bool empty() const { return m_text.empty(); }
    [[nodiscard]] const std::string& text() const { return m_text; }

    // Prints the load figures, then fails the running test with the shortfalls, or skips it when
    // `load` is over both run-queue limits of `starved` or over its limit of withheld time; `context` leads the message (the codec, the rates).
    void judge(const RunQueueFigures& load, const StarvedMachine& starved, const std::string& context) const;

private:
    std::string m_text;
};

} // namespace ostrel::testing
