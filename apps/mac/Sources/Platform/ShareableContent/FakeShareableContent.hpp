// Shareable content that a test sets up: screens, windows and applications as given, a denied
// window listing, or a failing snapshot.
#pragma once

#include "Platform/ShareableContent/ShareableContent.hpp"

#include <mutex>

namespace ostrel {

class FakeShareableContent final : public ShareableContent {
public:
    std::vector<ShareableScreen> screens() override;
    bool canListWindows() override;
    ShareableSnapshot snapshot() override;
    std::int32_t selfProcessID() override;

    void setScreens(std::vector<ShareableScreen> screens);
    void setSnapshot(ShareableSnapshot snapshot);
    void setCanListWindows(bool allowed);
    // The next snapshots throw ShareableContentError with this reason; none stops it.
    void failSnapshots(std::optional<std::string> reason);
    void setSelfProcessID(std::int32_t processID);
    [[nodiscard]] int snapshotCalls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<ShareableScreen> m_screens;
    ShareableSnapshot m_snapshot;
    bool m_canList = true;
    std::optional<std::string> m_failure;
    std::int32_t m_selfProcessID = 42;
    int m_snapshotCalls = 0;
};

} // namespace ostrel
