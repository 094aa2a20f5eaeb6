// Feeds a live session as a compositor and a microphone would: changing BGRA frames at 30 a
// second and, unless a real microphone plays, a 440 Hz tone in 10 ms blocks, until it is released.
#pragma once

#include "Live/SimulcastSession.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::testing {

class ProgramFeeder {
public:
    ProgramFeeder(SimulcastSession& session, int width, int height, bool withTone = true)
        : m_thread([&session, width, height, withTone](std::stop_token stop) {
            std::string frame(std::size_t(width) * height * 4, '\0');
            std::vector<float> tone(480);
            double phase = 0;
            for (int tick = 0; !stop.stop_requested(); ++tick) {
                for (auto& sample : tone) {
                    sample = float(0.3 * std::sin(phase));
                    phase += 2 * M_PI * 440 / 48000;
                }
                if (withTone)
                    session.appendMicrophone({tone, 48000, std::nullopt, {}});
                if (tick % 3 == 0) {
                    std::fill(frame.begin(), frame.end(), char(tick % 251));
                    session.append(frame, width, height);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }

private:
    std::jthread m_thread;
};

} // namespace ostrel::testing
