/*
 * Follows mouse buttons and keys on its own thread and passes pointer samples to the sink. `start`
 * asks the input to watch a fixed key list and picks one of two paths: `listen` blocks for event
 * batches that `take` turns into samples, or, when watching isn't available, `poll` calls `sample`
 * at an interval. Both paths share the held-key and modifier state, which has no lock because the
 * thread alone uses it while running. The mutex covers only the running flag and the thread
 * handle.
 */
#include "App/ClickPoller.hpp"

#include "Platform/InputState/InputState.hpp"
#include "Support/Clock.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>

namespace ostrel {

namespace {

// NaN and infinity become 0 because converting them to an integer is undefined. Halves round away
// from zero, so -2.5 gives -3.
std::int32_t whole(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int32_t>(std::round(value));
}

// The modifier keys, watched after the table's keys so that a chord can be told from its key
// alone; they are never keys of the take.
enum class Modifier : std::uint8_t { command, control, shift, option };
// A chord's `command` is matched by the Control keys and its `control` by the Super keys. The
// position in this array is also the index into `m_modifiers`, so both sides of a modifier have a
// slot of their own.
constexpr std::array<std::pair<std::uint32_t, Modifier>, 8> modifierKeys{{
    {0xffe3, Modifier::command}, {0xffe4, Modifier::command}, // Control_L, Control_R
    {0xffeb, Modifier::control}, {0xffec, Modifier::control}, // Super_L, Super_R
    {0xffe1, Modifier::shift}, {0xffe2, Modifier::shift}, // Shift_L, Shift_R
    {0xffe9, Modifier::option}, {0xffea, Modifier::option}, // Alt_L, Alt_R
}};

// The order is a contract: an event's key number and the `keysDown` result are indexes into this
// list. The table's 56 keys take 0 to 55 and the modifiers 56 to 63.
const std::vector<std::uint32_t>& keysyms()
{
    static const std::vector<std::uint32_t> result = [] {
        std::vector<std::uint32_t> list;
        for (const auto& [keysym, name] : ClickPoller::keyTable())
            list.push_back(keysym);
        for (const auto& [keysym, modifier] : modifierKeys)
            list.push_back(keysym);
        return list;
    }();
    return result;
}

// A chord names a letter by its capital, the table by the key's own lower-case symbol.
std::uint32_t unshifted(std::uint32_t keysym)
{
    // 'R' (0x52) becomes 'r' (0x72); digits, symbols and function keys pass through.
    return keysym >= 'A' && keysym <= 'Z' ? keysym - 'A' + 'a' : keysym;
}

} // namespace


// Held keys are compared by name, so each name must stay unique. Letters stand here in lower case
// because `unshifted` brings chord keys to that form before comparing.
const std::array<std::pair<std::uint32_t, std::string_view>, 56>& ClickPoller::keyTable()
{
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 56> table{{
        {'a', "a"}, {'s', "s"}, {'d', "d"}, {'f', "f"}, {'h', "h"}, {'g', "g"}, {'z', "z"}, {'x', "x"},
        {'c', "c"}, {'v', "v"}, {'b', "b"}, {'q', "q"}, {'w', "w"}, {'e', "e"}, {'r', "r"}, {'y', "y"},
        {'t', "t"}, {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'6', "6"}, {'5', "5"},
        {'=', "equal"}, {'9', "9"}, {'7', "7"}, {'-', "minus"}, {'8', "8"}, {'0', "0"},
        {']', "right-bracket"}, {'o', "o"}, {'u', "u"}, {'[', "left-bracket"}, {'i', "i"}, {'p', "p"},
        {0xff0d, "return"}, {'l', "l"}, {'j', "j"}, {'\'', "quote"}, {'k', "k"}, {';', "semicolon"},
        {'\\', "backslash"}, {',', "comma"}, {'/', "slash"}, {'n', "n"}, {'m', "m"}, {'.', "period"},
        {0xff09, "tab"}, {' ', "space"}, {'`', "backtick"}, {0xff08, "delete"}, {0xff1b, "escape"},
        {0xff51, "left"}, {0xff53, "right"}, {0xff54, "down"}, {0xff52, "up"},
    }};
    return table;
}

// The modifier flags get their full size here so that `sample` and `take` can also be called
// without a running thread.
ClickPoller::ClickPoller(ClickSink& sink, InputState& input, Clock& clock, std::vector<GlobalChord> leftOut)
    : m_sink(sink)
    , m_input(input)
    , m_clock(clock)
    , m_leftOut(std::move(leftOut))
    , m_modifiers(modifierKeys.size(), false)
{
}

ClickPoller::~ClickPoller()
{
    stop();
}

void ClickPoller::start()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    // Watched before the thread runs, so a press just after the start is not missed.
    const bool events = m_input.watch(keysyms());
    m_thread = std::jthread([this, events](std::stop_token stop) { run(stop, events); });
}

void ClickPoller::stop()
{
    std::jthread thread;
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        // The handle is moved out under the lock and joined after it is released, so `running`
        // never waits for the thread to finish. A second call finds an empty handle and does
        // nothing.
        thread = std::move(m_thread);
    }
    if (thread.joinable()) {
        // The stop request must come before the wake: the thread may be blocked in
        // `waitForEvents`, which knows nothing of the token, and once awake it has to find the
        // request already set.
        thread.request_stop();
        m_input.wake();
        thread.join();
    }
}

bool ClickPoller::running() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void ClickPoller::run(std::stop_token stop, bool events)
{
    // Linux allows 15 characters for a thread name; this one has 13.
    pthread_setname_np(pthread_self(), "ostrel-clicks");
    if (events) {
        listen(stop);
        m_input.unwatch();
    } else {
        poll(stop);
    }
}

void ClickPoller::listen(std::stop_token stop)
{
    // Keys and buttons released between two runs were never seen, so state left from an earlier
    // run would swallow the next press of such a key.
    m_held.clear();
    m_buttons = 0;
    m_modifiers.assign(modifierKeys.size(), false);
    while (!stop.stop_requested()) {
        const std::optional<std::vector<InputEvent>> events = m_input.waitForEvents();
        if (!events)
            return;
        take(*events);
    }
}

void ClickPoller::poll(std::stop_token stop)
{
    std::mutex sleepMutex;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
        sample();
        std::unique_lock lock(sleepMutex);
        // The predicate is never true, so the wait ends only after the 16 ms or at a stop request,
        // which cuts it short. The mutex guards nothing; the wait merely needs one.
        wake.wait_for(lock, stop, interval, [] { return false; });
    }
}

void ClickPoller::take(const std::vector<InputEvent>& events)
{
    if (events.empty())
        return;
    // One look at the pointer serves the whole batch: its events arrived together, within
    // moments of each other, and a press and release inside them happened in one place.
    // Without a pointer nothing is handed over, but the buttons and keys held are still followed.
    const std::optional<PointerState> pointer = m_input.pointer();
    const std::vector<ClickDisplay> displays = pointer ? clickDisplays() : std::vector<ClickDisplay>{};
    const ClickPointer at{pointer ? whole(pointer->x) : 0, pointer ? whole(pointer->y) : 0, 0, {}};
    bool moved = false;
    for (const InputEvent& event : events) {
        ClickPointer sampled = at;
        switch (event.kind) {
        case InputEvent::Kind::press:
        case InputEvent::Kind::release: {
            // The mask is updated before the sample is made, so it shows the state after the
            // event: with mask 1, pressing button 1 gives 3 and releasing it gives 1 again.
            const auto bit = static_cast<std::uint8_t>(1u << event.button);
            m_buttons = event.kind == InputEvent::Kind::press ? m_buttons | bit : m_buttons & ~bit;
            break;
        }
        case InputEvent::Kind::keyPress:
        case InputEvent::Kind::keyRelease: {
            if (event.key >= keyTable().size()) {
                // Index 57 gives slot 1, Control_R. Modifiers only update their flag and never
                // produce a sample.
                const std::size_t modifier = event.key - keyTable().size();
                if (modifier < m_modifiers.size())
                    m_modifiers[modifier] = event.kind == InputEvent::Kind::keyPress;
                continue;
            }
            const std::string name(keyTable()[event.key].second);
            const auto held = std::find(m_held.begin(), m_held.end(), name);
            if (event.kind == InputEvent::Kind::keyRelease) {
                if (held != m_held.end())
                    m_held.erase(held);
                continue;
            }
            if (held != m_held.end())
                continue; // a key held down repeats; it was pressed once
            // Recorded as held before the chord check: if the chord's modifier is let go first,
            // the key's repeats no longer match the chord, and only this entry keeps them from
            // being reported as a press.
            m_held.push_back(name);
            if (leftOut(event.key))
                continue;
            sampled.keys.push_back(name);
            break;
        }
        case InputEvent::Kind::motion:
            moved = true;
            continue;
        }
        sampled.buttons = m_buttons;
        if (pointer)
            note(event.time, std::move(sampled), displays);
    }
    // All motion in a batch becomes one sample, stamped with the last event's time. The buttons
    // are those left at the end, so a drag that is released within the batch adds only its release
    // sample.
    if (pointer && moved && m_buttons != 0) {
        ClickPointer sampled = at;
        sampled.buttons = m_buttons;
        note(events.back().time, std::move(sampled), displays);
    }
}

void ClickPoller::note(std::chrono::steady_clock::time_point time, ClickPointer pointer,
    const std::vector<ClickDisplay>& displays)
{
    // The event's own time is converted, not the time of handling. Without a picture time the
    // sample is dropped, but `take` has already updated the held state.
    const std::optional<std::uint64_t> milliseconds = m_sink.pictureMilliseconds(time);
    if (milliseconds)
        m_sink.notePointer(pointer, displays, *milliseconds);
}

void ClickPoller::sample()
{
    const std::optional<PointerState> pointer = m_input.pointer();
    if (!pointer)
        return;
    // Left is 1, right 2 and any other button 4, so left and right together give 3.
    const std::uint8_t buttons = static_cast<std::uint8_t>((pointer->left ? 1 : 0) | (pointer->right ? 2 : 0)
        | (pointer->other ? 4 : 0));
    const std::optional<std::uint64_t> milliseconds = m_sink.pictureMilliseconds(m_clock.steadyNow());
    // Leaving before `freshKeys` keeps `m_held` as it was, so a key still down when picture times
    // begin counts as fresh in that first sample.
    if (!milliseconds)
        return;
    ClickPointer sampled{whole(pointer->x), whole(pointer->y), buttons, freshKeys()};
    m_sink.notePointer(sampled, clickDisplays(), *milliseconds);
}

std::vector<ClickDisplay> ClickPoller::clickDisplays()
{
    std::vector<ClickDisplay> displays;
    for (const DisplayState& display : m_input.displays())
        displays.push_back(clickDisplay(display));
    return displays;
}

std::vector<std::string> ClickPoller::freshKeys()
{
    const std::vector<bool> down = m_input.keysDown(keysyms());
    // Modifiers are refreshed first because `leftOut` reads them in the loop below. A result
    // shorter than the key list counts the missing keys as up.
    for (std::size_t i = 0; i < m_modifiers.size(); ++i)
        m_modifiers[i] = keyTable().size() + i < down.size() && down[keyTable().size() + i];
    std::vector<std::string> pressed;
    std::vector<std::string> fresh;
    for (std::size_t i = 0; i < keyTable().size() && i < down.size(); ++i) {
        if (!down[i])
            continue;
        const std::string name(keyTable()[i].second);
        if (std::find(m_held.begin(), m_held.end(), name) == m_held.end() && !leftOut(i))
            fresh.push_back(name);
        pressed.push_back(name);
    }
    // Replacing the whole list drops released keys, so their next press is fresh again. Left-out
    // keys are in it too, and stay unreported until let go.
    m_held = std::move(pressed);
    return fresh;
}

// The match is exact in all four modifiers: a chord of command and R isn't matched while Shift is
// also down. Either the left or the right key satisfies a modifier. `index` must lie within the
// key table; both callers see to that.
bool ClickPoller::leftOut(std::size_t index) const
{
    const auto held = [this](Modifier wanted) {
        for (std::size_t i = 0; i < modifierKeys.size(); ++i) {
            if (modifierKeys[i].second == wanted && m_modifiers[i])
                return true;
        }
        return false;
    };
    const std::uint32_t keysym = keyTable()[index].first;
    return std::any_of(m_leftOut.begin(), m_leftOut.end(), [&](const GlobalChord& chord) {
        return unshifted(chord.keyCode) == keysym && chord.command == held(Modifier::command)
            && chord.control == held(Modifier::control) && chord.shift == held(Modifier::shift)
            && chord.option == held(Modifier::option);
    });
}

ClickDisplay ClickPoller::clickDisplay(const DisplayState& display)
{
    const std::int32_t w = whole(display.width);
    const std::int32_t h = whole(display.height);
    // The limits are applied while the numbers are still signed, as a negative size would turn
    // into a huge unsigned one.
    const auto minWidth = static_cast<std::uint32_t>(std::max(w, 2));
    const auto minHeight = static_cast<std::uint32_t>(std::max(h, 2));
    ClickDisplay result;
    result.id = display.id;
    result.x = whole(display.x);
    result.y = whole(display.y);
    result.width = static_cast<std::uint32_t>(std::max(w, 1));
    result.height = static_cast<std::uint32_t>(std::max(h, 1));
    // Both sides must reach the minimum or neither is used: 1440 by 900 points keep a mode of 2880
    // by 1800, but with a mode of 2880 by 800 the result falls back to 1440 by 900.
    const bool modeFits = display.modePixelWidth && display.modePixelHeight && *display.modePixelWidth >= minWidth
        && *display.modePixelHeight >= minHeight;
    result.pixelWidth = modeFits ? *display.modePixelWidth : minWidth;
    result.pixelHeight = modeFits ? *display.modePixelHeight : minHeight;
    return result;
}

} // namespace ostrel
