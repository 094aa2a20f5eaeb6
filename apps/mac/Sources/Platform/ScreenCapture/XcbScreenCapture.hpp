// Screen capture from an X server through XCB (MIT-SHM, Composite, XShape, XFixes, RandR). See
// ScreenCapture for what a stream does; each stream has its own connection and capture thread.
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"

namespace ostrel {

class XcbScreenCapture final : public ScreenCapture {
public:
    // `display` as for xcb_connect; empty for $DISPLAY.
    explicit XcbScreenCapture(std::string display = {});

    std::unique_ptr<ScreenStream> makeStream(const ScreenContentFilter& filter,
        const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate) override;

private:
    std::string m_display;
};

} // namespace ostrel
