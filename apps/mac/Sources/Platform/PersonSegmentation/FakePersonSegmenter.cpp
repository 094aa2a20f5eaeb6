/*
 * Records each call, then blocks it while the hold is on; the worker and the test meet through one
 * mutex and condition variable.
 */
#include "Platform/PersonSegmentation/FakePersonSegmenter.hpp"

namespace ostrel {

FakePersonSegmenter::FakePersonSegmenter(std::optional<PersonMask> answer, bool available)
    : m_answer(std::move(answer)), m_available(available)
{
}

std::optional<PersonMask> FakePersonSegmenter::segment(const std::uint8_t* bgra, std::int64_t width,
    std::int64_t height, SegmentationQuality quality)
{
    std::unique_lock lock(m_lock);
    // Recorded before the wait, so calls() already shows a call that is still held.
    m_calls.push_back({width, height, bgra ? bgra[0] : std::uint8_t {0}, quality});
    const std::size_t call = m_calls.size();
    m_changed.notify_all();
    // Releases are matched to call numbers: after two releases calls 1 and 2 pass and call 3
    // waits. A release that comes before its call is not lost.
    m_changed.wait(lock, [&] { return !m_held || m_releases >= call; });
    return m_answer;
}

void FakePersonSegmenter::hold(bool held)
{
    const std::lock_guard lock(m_lock);
    m_held = held;
    m_changed.notify_all();
}

void FakePersonSegmenter::release()
{
    const std::lock_guard lock(m_lock);
    ++m_releases;
    m_changed.notify_all();
}

std::vector<FakePersonSegmenter::Call> FakePersonSegmenter::calls() const
{
    const std::lock_guard lock(m_lock);
    return m_calls;
}

} // namespace ostrel
