// Samples the pointer, its buttons, newly pressed keys and the active displays about sixty times
// a second while a take records, on a thread of its own ("ostrel-clicks"), and hands each sample
// to the recording (the compositor implements ClickSink). A sample is taken only once the
// recording's picture clock runs. `start` and `stop` are called from the main thread; stop
// returns after the last sample was handed over. Nothing throws.
#pragma once

#include "Takes/ClickDisplay.hpp"
#include "Takes/ClickPointer.hpp"
#include "Takes/ClickSink.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel {

class Clock;
class InputState;
struct DisplayState;

class ClickPoller {
public:
    // The polled keys as (X keysym, name), in the order keys are reported.
    static const std::array<std::pair<std::uint32_t, std::string_view>, 56>& keyTable();
    static constexpr std::chrono::milliseconds interval{16};

    ClickPoller(ClickSink& sink, InputState& input, Clock& clock);
    ~ClickPoller();
    ClickPoller(const ClickPoller&) = delete;
    ClickPoller& operator=(const ClickPoller&) = delete;

    // Starts the sampling thread unless one runs.
    void start();
    // Ends the thread and waits for it; a poller that never ran returns at once.
    void stop();
    [[nodiscard]] bool running() const;

    // One sample, as the thread takes it; for the thread and for tests.
    void sample();

    // A display's sample record: sizes rounded to whole points, never below 1 point or 2 pixels,
    // the mode's pixels only when they reach that minimum.
    [[nodiscard]] static ClickDisplay clickDisplay(const DisplayState& display);

private:
    void run(std::stop_token stop);
    std::vector<std::string> freshKeys();

    ClickSink& m_sink;
    InputState& m_input;
    Clock& m_clock;
    mutable std::mutex m_mutex;
    bool m_running = false;
    std::jthread m_thread;
    std::vector<std::string> m_held; // polling thread only
};

} // namespace ostrel
