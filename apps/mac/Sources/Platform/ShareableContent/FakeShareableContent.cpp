/*
 * Hands back what the setters last stored, with one mutex around each access, so that one thread
 * can change the values while another reads them. Results are copies and do not change with a
 * later setter call. A stored failure reason takes precedence over the stored snapshot until it is
 * cleared, and the snapshot set before is then returned again.
 */
#include "Platform/ShareableContent/FakeShareableContent.hpp"

namespace ostrel {

std::vector<ShareableScreen> FakeShareableContent::screens()
{
    const std::lock_guard lock(m_mutex);
    return m_screens;
}

bool FakeShareableContent::canListWindows()
{
    const std::lock_guard lock(m_mutex);
    return m_canList;
}

ShareableSnapshot FakeShareableContent::snapshot()
{
    const std::lock_guard lock(m_mutex);
    // Counted before the failure is thrown, so failed calls are included in `snapshotCalls`.
    ++m_snapshotCalls;
    if (m_failure)
        throw ShareableContentError(*m_failure);
    return m_snapshot;
}

std::int32_t FakeShareableContent::selfProcessID()
{
    const std::lock_guard lock(m_mutex);
    return m_selfProcessID;
}

void FakeShareableContent::setScreens(std::vector<ShareableScreen> screens)
{
    const std::lock_guard lock(m_mutex);
    m_screens = std::move(screens);
}

void FakeShareableContent::setSnapshot(ShareableSnapshot snapshot)
{
    const std::lock_guard lock(m_mutex);
    m_snapshot = std::move(snapshot);
}

void FakeShareableContent::setCanListWindows(bool allowed)
{
    const std::lock_guard lock(m_mutex);
    m_canList = allowed;
}

void FakeShareableContent::failSnapshots(std::optional<std::string> reason)
{
    const std::lock_guard lock(m_mutex);
    m_failure = std::move(reason);
}

void FakeShareableContent::setSelfProcessID(std::int32_t processID)
{
    const std::lock_guard lock(m_mutex);
    m_selfProcessID = processID;
}

int FakeShareableContent::snapshotCalls() const
{
    const std::lock_guard lock(m_mutex);
    return m_snapshotCalls;
}

} // namespace ostrel
