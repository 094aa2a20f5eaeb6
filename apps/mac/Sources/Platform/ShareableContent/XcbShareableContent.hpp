// The shareable content of an X server through XCB with RandR 1.5 monitors. See ShareableContent.
#pragma once

#include "Platform/ShareableContent/ShareableContent.hpp"

namespace ostrel {

class XcbShareableContent final : public ShareableContent {
public:
    // `display` as for xcb_connect; empty for $DISPLAY.
    explicit XcbShareableContent(std::string display = {});

    std::vector<ShareableScreen> screens() override;
    bool canListWindows() override;
    ShareableSnapshot snapshot() override;
    std::int32_t selfProcessID() override;

private:
    std::string m_display;
};

} // namespace ostrel
