// Hands the recording (the compositor implements ClickSink) a pointer sample at every button
// press and release, every newly pressed key and every batch of motion while a button is held,
// with the pointer's position, its buttons and the active displays, on a thread of its own
// ("ostrel-clicks") that sleeps until input arrives. Where the system reports no input events,
// the thread samples about sixty times a second instead. A sample is handed over only once the
// recording's picture clock runs. A press of one of the chords left out (the hot key that stops
// the take) is not a key of the take: it is held like any key but never handed over. `start` and
// `stop` are called from the main thread; stop returns after the last sample was handed over.
// Nothing throws.
#pragma once

#include "App/GlobalChords.hpp"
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
struct InputEvent;

class ClickPoller {
public:
    // The recorded keys as (X keysym, name), in the order keys are reported.
    static const std::array<std::pair<std::uint32_t, std::string_view>, 56>& keyTable();
    static constexpr std::chrono::milliseconds interval{16};

    ClickPoller(ClickSink& sink, InputState& input, Clock& clock, std::vector<GlobalChord> leftOut = {});
    ~ClickPoller();
    ClickPoller(const ClickPoller&) = delete;
    ClickPoller& operator=(const ClickPoller&) = delete;

    // Starts the thread unless one runs; input from the return on is handed over.
    void start();
    // Ends the thread and waits for it; a poller that never ran returns at once.
    void stop();
    [[nodiscard]] bool running() const;

    // One sample, as the thread takes it without input events; for the thread and for tests.
    void sample();
    // The samples of one batch of input events, as the thread hands them over.
    void take(const std::vector<InputEvent>& events);

    // A display's sample record: sizes rounded to whole points, never below 1 point or 2 pixels,
    // the mode's pixels only when they reach that minimum.
    [[nodiscard]] static ClickDisplay clickDisplay(const DisplayState& display);

private:
    void run(std::stop_token stop, bool events);
    void listen(std::stop_token stop);
    void poll(std::stop_token stop);
    void note(std::chrono::steady_clock::time_point time, ClickPointer pointer, const std::vector<ClickDisplay>& displays);
    std::vector<ClickDisplay> clickDisplays();
    std::vector<std::string> freshKeys();
    // Whether pressing the table's key `index` with the modifiers now held makes a left-out chord.
    [[nodiscard]] bool leftOut(std::size_t index) const;

    ClickSink& m_sink;
    InputState& m_input;
    Clock& m_clock;
    const std::vector<GlobalChord> m_leftOut;
    mutable std::mutex m_mutex;
    bool m_running = false;
    std::jthread m_thread;
    std::vector<std::string> m_held; // keys held; thread only
    std::uint8_t m_buttons = 0; // buttons held, from the events; thread only
    std::vector<bool> m_modifiers; // each of the watched modifier keys held; thread only
};

} // namespace ostrel
