/*
 * Holds chords as passive key grabs on the X root window and turns the resulting key presses into
 * handler calls. Callers' threads add and drop grabs, while one event thread reads the same
 * connection and looks up each press among them. `m_mutex` guards the grabs, the handler and the
 * record of keys that are down. `hold` takes `m_holding` first and `m_mutex` inside it, so code
 * added here must keep that order. Without a display no thread starts and every chord is refused.
 */
#include "Platform/HotKeys/XcbHotKeys.hpp"

#include "Platform/X11/XcbKeyboard.hpp"

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ostrel {

namespace {

constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t numLockMask = XCB_MOD_MASK_2;
// X matches a grab's modifiers exactly, Caps Lock and Num Lock included, so each chord is grabbed
// once per lock state. Ctrl+Shift (4 | 1 = 5) is grabbed as 5, 7, 21 and 23.
constexpr std::array<std::uint16_t, 4> lockVariants{0, lockMask, numLockMask, lockMask | numLockMask};
// The modifiers that tell chords apart. Masking an event's state with these drops the locks and
// the pointer buttons: 21 becomes 5 again.
constexpr std::uint16_t chordMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1;

std::uint16_t modifierMask(const HotKeyChord& chord)
{
    std::uint16_t mask = 0;
    if (chord.ctrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (chord.super)
        mask |= XCB_MOD_MASK_4;
    if (chord.shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (chord.alt)
        mask |= XCB_MOD_MASK_1;
    return mask;
}

} // namespace

struct XcbHotKeys::Connection {
    std::optional<XcbKeyboard> keyboard;
    int wake = -1; // eventfd that ends the event thread's poll

    ~Connection()
    {
        if (wake >= 0)
            ::close(wake);
    }
};

XcbHotKeys::XcbHotKeys()
    : m_connection(std::make_unique<Connection>())
{
    m_connection->keyboard = XcbKeyboard::open();
    if (!m_connection->keyboard)
        return;
    // Made before the thread starts, since `run` copies the descriptor into its poll set once.
    m_connection->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

XcbHotKeys::~XcbHotKeys()
{
    if (m_thread.joinable()) {
        // The stop request comes before the write, so the loop finds it set when the poll wakes.
        // The poll has no timeout and would otherwise sleep until the next X event.
        m_thread.request_stop();
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_connection->wake, &one, sizeof one);
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    // With no display `m_grabs` is empty, so `ungrab` never reaches for the absent keyboard.
    for (const auto& [id, grab] : m_grabs)
        ungrab(grab);
    if (connected())
        xcb_flush(m_connection->keyboard->connection());
}

bool XcbHotKeys::connected() const
{
    return m_connection->keyboard.has_value();
}

std::vector<std::optional<std::uint32_t>> XcbHotKeys::hold(const std::vector<HotKeyAction>& actions)
{
    std::lock_guard lock(m_holding);
    // The old set goes before the new one is grabbed. A grab is named by key and modifiers, not by
    // id, so releasing an old chord afterwards would also drop the same chord newly held.
    for (std::uint32_t id : m_held)
        unregisterHotKey(id);
    m_held.clear();
    std::vector<std::optional<std::uint32_t>> ids;
    for (const HotKeyAction& action : actions) {
        // A refused chord keeps its place as none, so the result lines up with `actions`; only
        // granted ids are remembered for the next call.
        ids.push_back(registerHotKey(action.chord));
        if (ids.back())
            m_held.push_back(*ids.back());
    }
    return ids;
}

std::optional<std::string> XcbHotKeys::limit() const
{
    if (connected())
        return std::nullopt;
    return "No X display answers, so the record, bubble and prompter chords work only while an Ostrel window has "
           "the focus.";
}

std::optional<std::uint32_t> XcbHotKeys::registerHotKey(const HotKeyChord& chord)
{
    if (!connected())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    Grab grab;
    grab.modifiers = modifierMask(chord);
    // One keysym may sit on several keycodes; each is grabbed, and none at all means a refusal.
    grab.keycodes = m_connection->keyboard->keycodes(chord.keysym);
    if (grab.keycodes.empty())
        return std::nullopt;

    // Another client holding the chord answers with an access error; the grabs already made for
    // this chord are taken back so that a refused chord leaves nothing behind.
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint8_t keycode : grab.keycodes) {
        for (std::uint16_t locks : lockVariants) {
            cookies.push_back(xcb_grab_key_checked(m_connection->keyboard->connection(), 0, m_connection->keyboard->root(),
                static_cast<std::uint16_t>(grab.modifiers | locks), keycode, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
        }
    }
    bool refused = false;
    // All requests are sent before the first check, which waits for the server. The loop runs on
    // after an error, so that every cookie is checked and every error freed.
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection->keyboard->connection(), cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Covers the variants that failed too: the server ignores an ungrab for a combination this
        // client does not hold.
        ungrab(grab);
        xcb_flush(m_connection->keyboard->connection());
        return std::nullopt;
    }
    // Ids count up and are not reused on release, so a chord held again gets a new one.
    const std::uint32_t id = m_nextID++;
    m_grabs.emplace(id, std::move(grab));
    return id;
}

void XcbHotKeys::unregisterHotKey(std::uint32_t id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_grabs.find(id);
    if (found == m_grabs.end())
        return;
    ungrab(found->second);
    xcb_flush(m_connection->keyboard->connection());
    m_grabs.erase(found);
}

void XcbHotKeys::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void XcbHotKeys::ungrab(const Grab& grab)
{
    for (std::uint8_t keycode : grab.keycodes) {
        for (std::uint16_t locks : lockVariants)
            xcb_ungrab_key(m_connection->keyboard->connection(), keycode, m_connection->keyboard->root(),
                static_cast<std::uint16_t>(grab.modifiers | locks));
    }
}

void XcbHotKeys::run(std::stop_token stop)
{
    xcb_connection_t* xcb = m_connection->keyboard->connection();
    std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(xcb), POLLIN, 0}, {m_connection->wake, POLLIN, 0}}};
    while (!stop.stop_requested() && !xcb_connection_has_error(xcb)) {
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        xcb_generic_event_t* event = xcb_poll_for_event(xcb);
        while (event) {
            xcb_generic_event_t* next = nullptr;
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing types.
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                deliver(press->detail, press->state);
            } else if (type == XCB_KEY_RELEASE) {
                // Key repeat sends a release and a press with the same time: that pair is dropped,
                // so a held chord is delivered once.
                const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
                next = xcb_poll_for_queued_event(xcb);
                const auto* again = reinterpret_cast<xcb_key_press_event_t*>(next);
                if (next && (next->response_type & 0x7f) == XCB_KEY_PRESS && again->detail == release->detail
                    && again->time == release->time) {
                    // Neither half of the pair touches `m_down`, so the key still counts as down
                    // and later repeats are dropped as well.
                    std::free(next);
                    next = nullptr;
                } else {
                    std::lock_guard lock(m_mutex);
                    m_down[release->detail] = false;
                }
            }
            std::free(event);
            // An event read ahead that was not a repeat is handled next rather than lost.
            event = next ? next : xcb_poll_for_event(xcb);
        }
    }
}

void XcbHotKeys::deliver(std::uint8_t keycode, std::uint16_t state)
{
    Handler handler;
    std::optional<std::uint32_t> hit;
    {
        std::lock_guard lock(m_mutex);
        // A key that is already down delivers nothing until its real release clears the flag.
        if (m_down[keycode])
            return;
        m_down[keycode] = true;
        const std::uint16_t modifiers = state & chordMask;
        for (const auto& [id, grab] : m_grabs) {
            const bool sameKey = std::find(grab.keycodes.begin(), grab.keycodes.end(), keycode) != grab.keycodes.end();
            if (sameKey && grab.modifiers == modifiers) {
                hit = id;
                break;
            }
        }
        handler = m_handler;
    }
    // Called on the event thread with the lock released, so a slow handler does not block callers
    // needing `m_mutex`, though it delays later events. As a copy is called, a press under way may
    // still reach the old handler after `setHandler` returns.
    if (hit && handler)
        handler(*hit);
}

} // namespace ostrel
