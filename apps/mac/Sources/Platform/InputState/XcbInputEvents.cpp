/*
 * Reads buttons, keys and motion from the X server as raw XInput 2 events. watch() maps keysyms to
 * keycodes, reads the button mapping and selects the events; wait() then drains the connection
 * through translate(), gives the batch local times and switches motion reporting to match the
 * buttons held. These steps share m_held, m_motion and m_times without a lock, while wake() only
 * writes to the eventfd.
 */
#include "Platform/InputState/XcbInputEvents.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace ostrel {

namespace {

// xcb hands out replies allocated with malloc, so they go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

template<typename Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

// Longer than any batch read at once; a larger difference is a clock out of order, not a time.
constexpr std::uint32_t maxBatchSpan = 10'000;

// X buttons 1 (left), 3 (right) and 2 (middle) as the click recorder's indices; the wheel and
// the rest are not clicks.
std::optional<std::uint8_t> buttonIndex(std::uint32_t button)
{
    switch (button) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<XcbInputEvents> XcbInputEvents::open()
{
    std::optional<XcbKeyboard> keyboard = XcbKeyboard::open();
    if (!keyboard)
        return std::nullopt;
    xcb_connection_t* connection = keyboard->connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return std::nullopt;
    const Owned<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return std::nullopt;
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return std::nullopt;
    return XcbInputEvents(std::move(*keyboard), extension->major_opcode, wakeFd);
}

XcbInputEvents::XcbInputEvents(XcbKeyboard keyboard, std::uint8_t opcode, int wakeFd)
    : m_x(std::move(keyboard))
    , m_opcode(opcode)
    , m_wakeFd(wakeFd)
{
}

// The source's descriptor becomes -1, so its destructor does not close the one taken over. m_times
// is not carried along, as wait() clears it before use.
XcbInputEvents::XcbInputEvents(XcbInputEvents&& other) noexcept
    : m_x(std::move(other.m_x))
    , m_opcode(other.m_opcode)
    , m_wakeFd(std::exchange(other.m_wakeFd, -1))
    , m_keys(std::move(other.m_keys))
    , m_buttonMap(other.m_buttonMap)
    , m_held(other.m_held)
    , m_motion(other.m_motion)
{
}

XcbInputEvents::~XcbInputEvents()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void XcbInputEvents::watch(const std::vector<std::uint32_t>& keysyms)
{
    m_keys.clear();
    for (std::size_t index = 0; index < keysyms.size(); ++index) {
        // A keysym may sit on several keycodes, which all give its index. Where two keysyms share
        // a keycode, the first one asked keeps it.
        for (const std::uint8_t code : m_x.keycodes(keysyms[index]))
            m_keys.try_emplace(code, index);
    }
    readButtonMap();
    m_held = 0;
    select(false);
    // The server has the selection once it answered a later request.
    std::free(xcb_get_input_focus_reply(m_x.connection(), xcb_get_input_focus(m_x.connection()), nullptr));
}

void XcbInputEvents::unwatch()
{
    // An empty mask ends the selection. The round trip after it brings in the events sent before
    // the server handled it, and the loop then discards them; otherwise they would surface in the
    // next wait().
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
    xcb_input_xi_select_events(m_x.connection(), m_x.root(), 1, &mask.head);
    std::free(xcb_get_input_focus_reply(m_x.connection(), xcb_get_input_focus(m_x.connection()), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x.connection()))
        std::free(event);
    m_held = 0;
    m_motion = false;
}

void XcbInputEvents::select(bool motion)
{
    // A selection replaces the one before it, so buttons and keys are named each time, even when
    // only motion changes.
    std::uint32_t bits = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE
        | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (motion)
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    // The 1 is the mask's length in 32-bit words; the word has to follow the head directly, as it
    // does in this struct.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    xcb_input_xi_select_events(m_x.connection(), m_x.root(), 1, &mask.head);
    xcb_flush(m_x.connection());
    m_motion = motion;
}

void XcbInputEvents::readButtonMap()
{
    // Starts as the identity, which stays if the server does not answer. The server's list begins
    // with button 1, hence the shift by one: a left-handed map of 3, 2, 1 makes physical button 1
    // count as 3, the right one.
    for (std::size_t button = 0; button < m_buttonMap.size(); ++button)
        m_buttonMap[button] = static_cast<std::uint8_t>(button);
    const Owned<xcb_get_pointer_mapping_reply_t> reply(
        xcb_get_pointer_mapping_reply(m_x.connection(), xcb_get_pointer_mapping(m_x.connection()), nullptr));
    if (!reply)
        return;
    const std::uint8_t* map = xcb_get_pointer_mapping_map(reply.get());
    const int length = xcb_get_pointer_mapping_map_length(reply.get());
    for (int index = 0; index < length && index + 1 < static_cast<int>(m_buttonMap.size()); ++index)
        m_buttonMap[static_cast<std::size_t>(index + 1)] = map[index];
}

std::optional<InputEvent> XcbInputEvents::translate(const void* raw)
{
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(raw);
    // The top bit marks events sent by another client and is masked off. Errors and the events of
    // other extensions end here.
    if ((generic->response_type & 0x7f) != XCB_GE_GENERIC || generic->extension != m_opcode)
        return std::nullopt;
    const auto* event = static_cast<const xcb_input_raw_button_press_event_t*>(raw);
    InputEvent result;
    switch (generic->event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        const bool press = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        const std::uint32_t button = event->detail < m_buttonMap.size() ? m_buttonMap[event->detail] : 0;
        const std::optional<std::uint8_t> index = buttonIndex(button);
        if (!index)
            return std::nullopt;
        // Only 1 to 3 get this far, so the bits are 2 for left, 4 for middle and 8 for right.
        const std::uint32_t bit = 1u << button;
        if (press == ((m_held & bit) != 0))
            return std::nullopt; // a second device pressing a held button, or a stray release
        m_held = press ? m_held | bit : m_held & ~bit;
        result.kind = press ? InputEvent::Kind::press : InputEvent::Kind::release;
        result.button = *index;
        break;
    }
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        // Checked before the cast to eight bits, which would turn 294 into keycode 38.
        const auto key = event->detail < 256 ? m_keys.find(static_cast<std::uint8_t>(event->detail)) : m_keys.end();
        if (key == m_keys.end())
            return std::nullopt;
        result.kind = generic->event_type == XCB_INPUT_RAW_KEY_PRESS ? InputEvent::Kind::keyPress
                                                                     : InputEvent::Kind::keyRelease;
        result.key = key->second;
        break;
    }
    case XCB_INPUT_RAW_MOTION:
        if (m_held == 0)
            return std::nullopt;
        result.kind = InputEvent::Kind::motion;
        break;
    default:
        return std::nullopt;
    }
    // Added only for events that are returned, so entry n here is the time of event n in wait().
    m_times.push_back(event->time);
    return result;
}

std::optional<std::vector<InputEvent>> XcbInputEvents::wait()
{
    xcb_connection_t* connection = m_x.connection();
    std::vector<InputEvent> events;
    m_times.clear();
    for (;;) {
        // xcb may already have read events into its own queue, which poll on the descriptor would
        // not show, so the queue is emptied before each sleep.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if (std::optional<InputEvent> translated = translate(event))
                events.push_back(*translated);
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return std::nullopt;
        if (!events.empty())
            break;
        std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(connection), POLLIN, 0}, {m_wakeFd, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
            return events;
        }
    }
    // The server's clock is not ours: the newest event of the batch happened just now, the others
    // as long before it as the server's times say.
    const auto now = std::chrono::steady_clock::now();
    const std::uint32_t newest = m_times.back();
    for (std::size_t index = 0; index < events.size(); ++index) {
        // Unsigned, so the distance survives a wrap of the server's clock: newest 5 and an earlier
        // 4294967290 give 11 ms. An event stamped later than the newest wraps to a huge value and
        // counts as now.
        const std::uint32_t before = newest - m_times[index];
        events[index].time = now - std::chrono::milliseconds(before < maxBatchSpan ? before : 0);
    }
    // Motion is asked for only while a button is held, so that moving the pointer otherwise does
    // not keep waking the reader.
    const bool held = m_held != 0;
    if (held != m_motion)
        select(held);
    return events;
}

void XcbInputEvents::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

} // namespace ostrel
