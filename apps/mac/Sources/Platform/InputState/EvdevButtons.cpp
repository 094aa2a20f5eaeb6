/*
 * Turns raw kernel input records into button events, with one Source per open node that keeps the
 * node's own decoding state. wait() sleeps in poll on the wake descriptor and the nodes; a node
 * with data goes through drain(), which cuts the bytes into records, and decode(), which makes
 * events of them. After lost records, resync() compares the node's real button state with the
 * remembered one. watch(), adopt() and unwatch() change, without a lock, the list that wait()
 * walks; wake() touches the eventfd alone.
 */
#include "Platform/InputState/EvdevButtons.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/input.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace ostrel {

namespace {

// Records read at once from one node: a report of a busy mouse is a handful.
constexpr std::size_t recordsPerRead = 64;

// The kernel's buttons as the click recorder's indices (0 left, 1 right, 2 any other); the side
// buttons and the rest are not clicks, as on X11.
std::optional<std::uint8_t> buttonIndex(unsigned code)
{
    switch (code) {
    case BTN_LEFT:
        return 0;
    case BTN_RIGHT:
        return 1;
    case BTN_MIDDLE:
        return 2;
    default:
        return std::nullopt;
    }
}

constexpr std::array<unsigned, 3> buttonCodes {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE};

// Relies on the steady clock counting from the same zero as the kernel's monotonic clock, so a
// stamp converts by value alone: 12 s and 345678 µs become the time point at 12.345678 s.
std::chrono::steady_clock::time_point monotonicTime(std::int64_t seconds, std::int64_t microseconds)
{
    return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds)));
}

// Adds the flag to those already set. drain() reads until the kernel answers EAGAIN, so a blocking
// descriptor would hang it once the data ran out.
bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

EvdevButtons::EvdevButtons()
    : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

EvdevButtons::~EvdevButtons()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::size_t EvdevButtons::watch(const std::vector<PointerNode>& pointers)
{
    unwatch();
    for (const PointerNode& pointer : pointers) {
        if (!pointer.readable)
            continue;
        UniqueFd fd(::open(pointer.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fd.isOpen())
            continue;
        // Stamped on the realtime clock by default, which jumps; a node that cannot be told
        // otherwise is not one of the kernel's event nodes.
        int clock = CLOCK_MONOTONIC;
        if (::ioctl(fd.get(), EVIOCSCLOCKID, &clock) != 0)
            continue;
        Source source;
        source.fd = std::move(fd);
        m_sources.push_back(std::move(source));
    }
    return m_sources.size();
}

void EvdevButtons::adopt(UniqueFd records)
{
    if (!records.isOpen() || !setNonBlocking(records.get()))
        return;
    Source source;
    source.fd = std::move(records);
    m_sources.push_back(std::move(source));
}

void EvdevButtons::unwatch()
{
    m_sources.clear();
}

void EvdevButtons::wake()
{
    if (m_wakeFd < 0)
        return;
    // An eventfd adds up what is written: several wakes merge into one, and the count stays until
    // wait() reads it, so an early wake is not lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof(one));
}

std::optional<std::vector<InputEvent>> EvdevButtons::wait()
{
    if (m_wakeFd < 0)
        return std::nullopt;
    for (;;) {
        // Built anew each round, since sources may have gone. Slot 0 is the wake descriptor, so
        // slot n belongs to m_sources[n - 1].
        std::vector<pollfd> fds;
        fds.push_back({m_wakeFd, POLLIN, 0});
        for (const Source& source : m_sources)
            fds.push_back({source.fd.get(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        std::vector<InputEvent> events;
        std::vector<std::size_t> gone;
        for (std::size_t index = 1; index < fds.size(); ++index) {
            // Any flag counts, not just POLLIN: poll also reports hang-ups and errors unasked, and
            // the read in drain() then finds out whether the node is gone.
            if (fds[index].revents == 0)
                continue;
            if (!drain(m_sources[index - 1], events))
                gone.push_back(index - 1);
        }
        // Erased from the back, so the indices still to come stay right: with 0 and 2 gone,
        // erasing 0 first would move source 2 to place 1.
        for (auto it = gone.rbegin(); it != gone.rend(); ++it)
            m_sources.erase(m_sources.begin() + static_cast<std::ptrdiff_t>(*it));
        // Each node's records come in order; several nodes read at once are merged by time.
        std::stable_sort(events.begin(), events.end(),
            [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
        // Looked at after the nodes, so what they delivered in the same round is returned with the
        // wake. The read resets the counter; otherwise the next poll would return at once.
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(m_wakeFd, &count, sizeof(count));
            return events;
        }
        if (!events.empty())
            return events;
    }
}

bool EvdevButtons::drain(Source& source, std::vector<InputEvent>& out)
{
    std::array<std::uint8_t, recordsPerRead * sizeof(input_event)> bytes {};
    for (;;) {
        // The start of a cut record goes in front of the new bytes. It is shorter than one record,
        // so the buffer has room left to read into.
        const std::size_t kept = source.partial.size();
        std::copy(source.partial.begin(), source.partial.end(), bytes.begin());
        const ssize_t count = ::read(source.fd.get(), bytes.data() + kept, bytes.size() - kept);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (count <= 0)
            return false; // unplugged (ENODEV), or the writer closed its end
        const std::size_t total = kept + static_cast<std::size_t>(count);
        // Rounded down to whole records: with records of 24 bytes, 100 bytes give 96 to decode and
        // 4 to keep for the next read.
        const std::size_t whole = total / sizeof(input_event) * sizeof(input_event);
        for (std::size_t at = 0; at < whole; at += sizeof(input_event))
            decode(source, bytes.data() + at, out);
        source.partial.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole),
            bytes.begin() + static_cast<std::ptrdiff_t>(total));
    }
}

void EvdevButtons::decode(Source& source, const void* record, std::vector<InputEvent>& out)
{
    input_event event {};
    std::memcpy(&event, record, sizeof(event));
    const std::int64_t seconds = event.input_event_sec;
    const std::int64_t microseconds = event.input_event_usec;
    if (event.type == EV_SYN && event.code == SYN_DROPPED) {
        source.dropping = true;
        source.moved = false;
        return;
    }
    if (source.dropping) {
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            source.dropping = false;
            resync(source, out, seconds, microseconds);
        }
        return;
    }
    if (event.type == EV_SYN && event.code == SYN_REPORT) {
        // Judged at the end of the report, so a press in the same report already counts and a
        // release no longer does. All nodes are asked, since one device may hold the button while
        // another moves.
        if (source.moved && heldAnywhere() != 0)
            out.push_back({InputEvent::Kind::motion, 0, 0, monotonicTime(seconds, microseconds)});
        source.moved = false;
        return;
    }
    if ((event.type == EV_REL && (event.code == REL_X || event.code == REL_Y))
        || (event.type == EV_ABS && (event.code == ABS_X || event.code == ABS_Y))) {
        source.moved = true;
        return;
    }
    if (event.type != EV_KEY)
        return;
    const std::optional<std::uint8_t> button = buttonIndex(event.code);
    if (!button || event.value == 2) // 2: the key repeats while held
        return;
    const auto bit = static_cast<std::uint8_t>(1u << *button);
    const bool down = event.value != 0;
    // A repeat of the known state makes no event, so presses and releases alternate for each
    // button of a node. The bits are 1 left, 2 right and 4 middle.
    if (down == ((source.held & bit) != 0))
        return;
    source.held = down ? source.held | bit : source.held & ~bit;
    out.push_back({down ? InputEvent::Kind::press : InputEvent::Kind::release, *button, 0,
        monotonicTime(seconds, microseconds)});
}

// After the kernel dropped records, the buttons held are asked of the node, and what changed
// unseen is reported at the report that ended the gap.
void EvdevButtons::resync(Source& source, std::vector<InputEvent>& out, std::int64_t seconds, std::int64_t microseconds)
{
    // One bit per key code, KEY_MAX included. BTN_LEFT is 0x110, or 272: byte 34, bit 0.
    std::array<std::uint8_t, KEY_MAX / 8 + 1> keys {};
    // The remembered buttons stay as they were when the descriptor cannot answer, as a pipe
    // cannot.
    if (::ioctl(source.fd.get(), EVIOCGKEY(keys.size()), keys.data()) < 0)
        return;
    for (const unsigned code : buttonCodes) {
        const std::uint8_t index = buttonIndex(code).value_or(2);
        const auto bit = static_cast<std::uint8_t>(1u << index);
        const bool down = (keys[code / 8] & (1u << (code % 8))) != 0;
        if (down == ((source.held & bit) != 0))
            continue;
        source.held = down ? source.held | bit : source.held & ~bit;
        out.push_back({down ? InputEvent::Kind::press : InputEvent::Kind::release, index, 0,
            monotonicTime(seconds, microseconds)});
    }
}

std::uint8_t EvdevButtons::heldAnywhere() const
{
    std::uint8_t held = 0;
    for (const Source& source : m_sources)
        held |= source.held;
    return held;
}

} // namespace ostrel
