// Drives the main-thread work of the chat assistant and session by hand: a clock that moves only
// when told, pauses that record their length, and blocking steps held until the test runs them.
#pragma once

#include "Live/Chat/ChatBackground.hpp"
#include "Live/Chat/ChatModels.hpp"
#include "Support/FakeMainExecutor.hpp"

#include "ChatFixtures.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel::testing {

struct ChatWork {
    FakeMainExecutor main;
    ChatTime now = at(0);
    std::vector<double> pauses;
    std::deque<std::function<void()>> held;
    bool holdSteps = false;

    ChatBackground background()
    {
        return [this](std::function<void()> step) {
            if (holdSteps)
                held.push_back(std::move(step));
            else
                step();
        };
    }
    std::function<ChatTime()> clock()
    {
        return [this] { return now; };
    }
    // Pauses pass at once and move the clock; a stopped pause fails.
    ChatSleep sleep()
    {
        return [this](double seconds, std::stop_token stop) {
            pauses.push_back(seconds);
            now += std::chrono::duration_cast<ChatTime::duration>(std::chrono::duration<double>(seconds));
            return !stop.stop_requested();
        };
    }
    void advance(double seconds) { now += std::chrono::duration_cast<ChatTime::duration>(std::chrono::duration<double>(seconds)); }
    // Runs every held step and then the main thread's queue, until both are empty.
    void settle()
    {
        do {
            while (!held.empty()) {
                auto step = std::move(held.front());
                held.pop_front();
                step();
            }
            main.drain();
        } while (!held.empty());
    }
};

} // namespace ostrel::testing
