/*
 * Records what a caller does to a live sink so that a test can read it back. Every method takes
 * the same mutex, and the getters return copies, so frames may be appended on one thread while
 * another inspects them. Running and refusing are separate states: append looks only at the
 * refusal switch.
 */
#include "Live/FakeLiveFrameSink.hpp"

namespace ostrel {

void FakeLiveFrameSink::start()
{
    const std::lock_guard lock(m_lock);
    m_running = true;
    ++m_starts;
}

void FakeLiveFrameSink::stop()
{
    const std::lock_guard lock(m_lock);
    m_running = false;
    ++m_stops;
}

// A refused frame leaves no trace in sizes, bytes or the frame count. An accepted one is copied,
// so the caller may reuse its buffer.
bool FakeLiveFrameSink::append(std::string_view bgra, int width, int height)
{
    const std::lock_guard lock(m_lock);
    if (m_refuses)
        return false;
    m_sizes.emplace_back(width, height);
    m_bytes.emplace_back(bgra);
    return true;
}

bool FakeLiveFrameSink::isRunning() const
{
    const std::lock_guard lock(m_lock);
    return m_running;
}

std::string FakeLiveFrameSink::message() const
{
    const std::lock_guard lock(m_lock);
    return m_message;
}

std::int64_t FakeLiveFrameSink::frames() const
{
    const std::lock_guard lock(m_lock);
    return static_cast<std::int64_t>(m_sizes.size());
}

// Doesn't count as a stop, which lets a test tell the two apart. The message stays through a later
// start.
void FakeLiveFrameSink::fail(std::string message)
{
    const std::lock_guard lock(m_lock);
    m_running = false;
    m_message = std::move(message);
}

void FakeLiveFrameSink::refuseFrames(bool refuse)
{
    const std::lock_guard lock(m_lock);
    m_refuses = refuse;
}

std::vector<std::pair<int, int>> FakeLiveFrameSink::sizes() const
{
    const std::lock_guard lock(m_lock);
    return m_sizes;
}

std::vector<std::string> FakeLiveFrameSink::bytes() const
{
    const std::lock_guard lock(m_lock);
    return m_bytes;
}

int FakeLiveFrameSink::starts() const
{
    const std::lock_guard lock(m_lock);
    return m_starts;
}

int FakeLiveFrameSink::stops() const
{
    const std::lock_guard lock(m_lock);
    return m_stops;
}

} // namespace ostrel
